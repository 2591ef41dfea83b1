#include "engine/animation_state.h"

namespace lumetra {

AnimationState animationState;

} // namespace lumetra
