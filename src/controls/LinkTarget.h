#pragma once

#include <string>

// The link label as the rest of the program uses it: point it at an address
// and open that address, exactly as a click on the label does.
class ILinkTarget {
public:
    virtual ~ILinkTarget() = default;
    virtual void SetTarget(const std::string& target) = 0;
    virtual void Open() = 0;
};
