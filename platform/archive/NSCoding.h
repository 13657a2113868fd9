#pragma once

#include <string>
#include <vector>

namespace platform {

class NSKeyedArchiver;

// An object that keyed archives can hold. Decoding is registered per class with
// NSKeyedUnarchiver::registerClass, so this side only encodes.
class NSCoding {
  public:
    virtual ~NSCoding() = default;

    // The archived class name first, then its superclasses up to "NSObject"; written as
    // the "$classes" of the object's class record.
    virtual std::vector<std::string> archivedClassNames() const = 0;
    // Whether the class may be archived when secure coding is required.
    virtual bool supportsSecureCoding() const { return false; }
    // Writes the object's fields; may throw to refuse archiving.
    virtual void encodeWithCoder(NSKeyedArchiver& coder) const = 0;
};

}  // namespace platform
