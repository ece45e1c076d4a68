// The operator's MDN headers: every text value under the WspHeader key (or
// WspHeader2 for a CDMA network of a multi-network device) goes out as an
// HTTP header. Any process may write those values, so only a name that is an
// HTTP token and a value of printable ASCII is sent, and never a header the
// transfer itself sets or that frames the message.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mm1 {

// "Name: value", or nothing when the pair must not be sent.
std::optional<std::string> MdnHeaderLine(const std::u16string &name, const std::u16string &value);

// The header lines for a transfer on network (MM1_NETWORK_GSM or _CDMA).
std::vector<std::string> MdnHeaderLines(int network);

}  // namespace mm1
