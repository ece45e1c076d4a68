// File names for the parts of a received package. Names come from the
// sender, so they are made plain names that stay inside the part folder,
// never collide with each other or with the files the system keeps there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mm1 {

constexpr size_t kMaxPartNameChars = 64;
constexpr size_t kMaxPartExtensionChars = 10;

// "part" + index, with ".dm" or ".dcf" for the two DRM types.
std::u16string GeneratedPartName(size_t index, std::string_view mediaLower);
// The wanted name with separators, control characters and the characters
// no file name may hold turned into "_", blanks and dots trimmed at both
// ends, cut to kMaxPartNameChars keeping a short extension; the generated name
// when nothing usable is left.
std::u16string SanitizedPartName(std::u16string_view wanted, const std::u16string &generated);

// Hands out names unique without regard to case among one package's parts
// and distinct from the system's own files in the part folder.
class UniquePartNames {
public:
    UniquePartNames();
    // The name itself, or with "_1", "_2", ... before its extension.
    std::u16string Claim(const std::u16string &name);

private:
    bool Taken(const std::u16string &name) const;

    std::vector<std::u16string> m_taken;  // lower case
};

}  // namespace mm1
