#include "web/settings/in_force_key.h"

namespace lumetra {

bool InForceKey::createOrOpen()
{
    storedOpen_ = stored_.createOrOpen();
    storedAll_ = storedAll_ && storedOpen_;
    return true;
}

bool InForceKey::readNumber(const char* name, std::uint32_t& number)
{
    if (const auto found = written_.find(name); found != written_.end()) {
        number = found->second;
        return true;
    }
    StoredValue value{};
    if (!storedValueFromName(name, value))
        return false;
    number = storedNumberOf(inForce_, value);
    return true;
}

bool InForceKey::writeNumber(const char* name, std::uint32_t number)
{
    written_[name] = number;
    const bool stored = storedOpen_ && stored_.writeNumber(name, number);
    storedAll_ = storedAll_ && stored;
    return true;
}

void InForceKey::close()
{
    if (storedOpen_)
        stored_.close();
    storedOpen_ = false;
}

SaverSettings InForceKey::written() { return loadSettings(*this, inForce_); }

} // namespace lumetra
