#pragma once
// One object of the program's on the C runtime's heap, for what a window keeps
// from its creation to its destruction. The saver is built without the C++
// exception runtime, and a throwing operator new would bring it in (and its
// thread library, whose imports older Windows lack): an allocation that fails
// here gives null, which the window's creation turns into a refusal.
#include <cstdlib>
#include <new>
#include <utility>

namespace lumetra {

template <typename Object, typename... Arguments>
Object* newOnHeap(Arguments&&... arguments)
{
    void* memory = std::malloc(sizeof(Object));
    return memory ? new (memory) Object(std::forward<Arguments>(arguments)...) : nullptr;
}

template <typename Object>
void deleteOnHeap(Object* object)
{
    if (!object)
        return;
    object->~Object();
    std::free(object);
}

} // namespace lumetra
