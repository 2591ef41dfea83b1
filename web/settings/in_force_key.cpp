#include "web/settings/in_force_key.h"

namespace lumetra {

bool InForceKey::readNumber(const char* name, std::uint32_t& number)
{
    StoredValue value{};
    if (!storedValueFromName(name, value))
        return false;
    number = storedNumberOf(inForce_, value);
    return true;
}

} // namespace lumetra
