#pragma once

#include <memory>

namespace tarvelon {

// The service handed in (a test's fake), or else one of type Made kept in `own`.
template <class Made, class Service, class... Args>
Service* givenOrMade(Service* given, std::unique_ptr<Service>& own, Args... args)
{
    if (given)
        return given;
    own = std::make_unique<Made>(args...);
    return own.get();
}

} // namespace tarvelon
