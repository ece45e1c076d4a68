// Captures tshark reads a bare MMS PDU from: tshark takes one only through
// its heuristic dissector, so each record is an exported PDU (link type 252)
// naming that dissector.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

inline bool HaveTshark()
{
    return std::system("command -v tshark >/dev/null 2>&1 && command -v text2pcap >/dev/null 2>&1") == 0;
}

inline void PutLe32(std::string &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

// A pcap file holding one record per PDU.
template <class Pdu>
std::string MmsPcap(const std::vector<Pdu> &pdus)
{
    std::string file;
    PutLe32(file, 0xA1B2C3D4);
    file += std::string("\x02\x00\x04\x00", 4);
    for (uint32_t v : {0u, 0u, 262144u, 252u})
        PutLe32(file, v);
    for (const Pdu &pdu : pdus) {
        const std::string record =
            std::string("\x00\x0D\x00\x08", 4) + "mmse_wsp" + std::string(4, '\0') + std::string(pdu.begin(), pdu.end());
        for (uint32_t v : {0u, 0u, uint32_t(record.size()), uint32_t(record.size())})
            PutLe32(file, v);
        file += record;
    }
    return file;
}
