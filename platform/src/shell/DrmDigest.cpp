/*
 * Computes the SHA-256 digest of a byte string as 64 lowercase hex digits. Update feeds bytes
 * through Push, which gathers them into 64-byte blocks and runs Compress on each full one; Finish
 * pads the rest and returns the state. Padding alters that state, so a Sha256 object serves for
 * one digest only.
 */
#include "shell/DrmDigest.h"

#include <array>
#include <cstdint>

namespace plat {
namespace {

constexpr std::array<uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

uint32_t Rotr(uint32_t x, int n)
{
    // `n` must lie between 1 and 31, since a shift by 32 is undefined.
    return (x >> n) | (x << (32 - n));
}

class Sha256 {
public:
    void Update(std::string_view bytes)
    {
        for (char c : bytes)
            Push(uint8_t(c));
        // Counts message bytes only; the padding goes straight to Push and stays out of the
        // length.
        m_bits += uint64_t(bytes.size()) * 8;
    }

    std::array<uint32_t, 8> Finish()
    {
        uint64_t bits = m_bits;
        // The padding leaves exactly eight bytes for the length. "abc" takes 0x80 and 52 zeros to
        // reach 56. With 60 bytes pending, 0x80 and three zeros complete that block, and 56 more
        // zeros start another.
        Push(0x80);
        while (m_used != 56)
            Push(0);
        // The length goes in high byte first, and its last byte fills the block, so Compress has
        // run before the state is returned.
        for (int shift = 56; shift >= 0; shift -= 8)
            Push(uint8_t(bits >> shift));
        return m_state;
    }

private:
    void Push(uint8_t byte)
    {
        m_block[m_used++] = byte;
        if (m_used == m_block.size()) {
            Compress();
            m_used = 0;
        }
    }

    void Compress()
    {
        std::array<uint32_t, 64> w{};
        // Words are assembled high byte first by shifts, so the result doesn't depend on the
        // host's byte order.
        for (size_t i = 0; i < 16; ++i)
            w[i] = uint32_t(m_block[4 * i]) << 24 | uint32_t(m_block[4 * i + 1]) << 16 |
                   uint32_t(m_block[4 * i + 2]) << 8 | m_block[4 * i + 3];
        // Each word builds on earlier ones, as far back as 16, so the loop must run upwards. The
        // sums wrap modulo 2^32, as the algorithm requires.
        for (size_t i = 16; i < 64; ++i) {
            uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::array<uint32_t, 8> v = m_state;
        for (size_t i = 0; i < 64; ++i) {
            uint32_t s1 = Rotr(v[4], 6) ^ Rotr(v[4], 11) ^ Rotr(v[4], 25);
            uint32_t choose = (v[4] & v[5]) ^ (~v[4] & v[6]);
            uint32_t t1 = v[7] + s1 + choose + kRound[i] + w[i];
            uint32_t s0 = Rotr(v[0], 2) ^ Rotr(v[0], 13) ^ Rotr(v[0], 22);
            uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
            uint32_t t2 = s0 + majority;
            // The whole list is evaluated from the old `v` before the assignment, so the words
            // shift by one place without temporaries.
            v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
        }
        // Adding to the state, not replacing it, chains this block to those before it.
        for (size_t i = 0; i < 8; ++i)
            m_state[i] += v[i];
    }

    std::array<uint32_t, 8> m_state = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<uint8_t, 64> m_block{};
    size_t m_used = 0;
    uint64_t m_bits = 0;
};

}  // namespace

std::string DrmDigestHex(std::string_view bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    Sha256 sha;
    sha.Update(bytes);
    std::string hex;
    for (uint32_t word : sha.Finish()) {
        // Takes the high four bits first and keeps leading zeros: 0x0000000a gives "0000000a".
        for (int shift = 28; shift >= 0; shift -= 4)
            hex += kDigits[(word >> shift) & 0xF];
    }
    return hex;
}

}  // namespace plat
