// Addresses as the centre meets them: in request paths (who calls), in the
// To/Cc/Bcc fields (whom to notify) and in the fields it writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mmsc {

// The form that identifies a party: "/TYPE=..." dropped, blanks trimmed,
// letters in lower case, a phone number's separators dropped, so
// "+1555/TYPE=PLMN", "+1555" and "+1 5-55" are one.
std::string AddressKey(std::string_view address);

// An address as a header field carries it: phone numbers with
// "/TYPE=PLMN", dotted IPv4 addresses with "/TYPE=IPv4", others as they are.
std::string WireAddress(std::string_view address);

// The path of a request target in origin-form or absolute-form
// ("http://host:port/a/b?q" -> "/a/b"); none for another form.
std::optional<std::string> TargetPath(std::string_view target);

}  // namespace mmsc
