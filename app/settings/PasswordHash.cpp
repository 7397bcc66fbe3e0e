/*
 * Turns a secret into one text that carries its own salt and iteration count, and checks a
 * candidate by repeating the derivation with the values read back from that text. HashSecret
 * assembles the text and Split takes it apart; IsHashedSecret and VerifySecret both go through
 * Split, so they agree on what is well formed. Hashing and verifying share Derive, which keeps the
 * two results comparable. The only state is the atomic iteration count at the end; HashSecret does
 * not consult it, so callers pass it in.
 */
#include "PasswordHash.h"

#include <QByteArray>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <vector>

namespace kivora::settings {
namespace {

constexpr std::string_view kPrefix = "$pbkdf2-sha256$";
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A stored count beyond this is refused rather than computed, so that a tampered file cannot
// stall the program.
constexpr int kMaxIterations = 10000000;

QByteArray ToBase64(const unsigned char* data, int size)
{
    // Without padding the 16 salt bytes give 22 characters and the 32 hash bytes give 43. The
    // base64 alphabet has no '$', so the separators stay unambiguous.
    return QByteArray(reinterpret_cast<const char*>(data), size).toBase64(QByteArray::OmitTrailingEquals);
}

// Writes exactly kHashBytes to out, so the caller's buffer must hold that many. On false the
// content of out must not be used.
bool Derive(std::string_view secret, const QByteArray& salt, int iterations, unsigned char* out)
{
    return PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                             reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                             iterations, EVP_sha256(), kHashBytes, out) == 1;
}

struct Parts {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// Example: once the prefix is gone from a text with 600000 iterations, d1 is 6 and, after a
// 22-character salt, d2 is 29; the salt is the 22 characters from 7 and the hash starts at 30.
std::optional<Parts> Split(std::string_view stored)
{
    // substr stops at the end of the text, so an empty or shorter value simply compares unequal.
    if (stored.substr(0, kPrefix.size()) != kPrefix)
        return std::nullopt;
    stored.remove_prefix(kPrefix.size());
    const auto d1 = stored.find('$');
    if (d1 == std::string_view::npos)
        return std::nullopt;
    const auto d2 = stored.find('$', d1 + 1);
    // Exactly two separators may remain; a further '$' makes the whole text malformed.
    if (d2 == std::string_view::npos || stored.find('$', d2 + 1) != std::string_view::npos)
        return std::nullopt;
    Parts p;
    const auto count = stored.substr(0, d1);
    const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), p.iterations);
    // Comparing end with the end of the field refuses trailing characters such as "600000x"; an
    // empty or overflowing number is reported through ec.
    if (ec != std::errc() || end != count.data() + count.size() || p.iterations < 1 || p.iterations > kMaxIterations)
        return std::nullopt;
    auto decode = [](std::string_view b64, QByteArray& out) {
        // The default decoding skips illegal characters; this option makes them an error instead.
        const auto r = QByteArray::fromBase64Encoding(QByteArray(b64.data(), static_cast<qsizetype>(b64.size())),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!r)
            return false;
        out = *r;
        return true;
    };
    if (!decode(stored.substr(d1 + 1, d2 - d1 - 1), p.salt) || !decode(stored.substr(d2 + 1), p.hash))
        return std::nullopt;
    // The exact hash length matters because VerifySecret compares kHashBytes bytes of it without
    // checking again.
    if (p.salt.size() < 8 || p.hash.size() != kHashBytes)
        return std::nullopt;
    return p;
}

} // namespace

std::optional<std::string> HashSecret(std::string_view secret, int iterations)
{
    // The same bounds as in Split, so that no text is produced that could not be read back.
    if (iterations < 1 || iterations > kMaxIterations)
        return std::nullopt;
    unsigned char salt[kSaltBytes];
    // A new salt for each call means that the same secret hashed twice gives different texts;
    // compare through VerifySecret, not by string equality.
    if (RAND_bytes(salt, kSaltBytes) != 1)
        return std::nullopt;
    unsigned char hash[kHashBytes];
    const QByteArray saltBytes(reinterpret_cast<const char*>(salt), kSaltBytes);
    if (!Derive(secret, saltBytes, iterations, hash))
        return std::nullopt;
    std::string out(kPrefix);
    out += std::to_string(iterations);
    out += '$';
    out += ToBase64(salt, kSaltBytes).toStdString();
    out += '$';
    out += ToBase64(hash, kHashBytes).toStdString();
    return out;
}

bool IsHashedSecret(std::string_view stored) { return Split(stored).has_value(); }

bool VerifySecret(std::string_view stored, std::string_view secret)
{
    const auto p = Split(stored);
    // False covers a malformed text and a failed derivation as well as a wrong secret; callers
    // cannot tell them apart.
    if (!p)
        return false;
    unsigned char hash[kHashBytes];
    if (!Derive(secret, p->salt, p->iterations, hash))
        return false;
    return CRYPTO_memcmp(hash, p->hash.constData(), kHashBytes) == 0;
}

namespace {
std::atomic<int> g_storedIterations{kPasswordHashIterations};
} // namespace

int StoredSecretIterations() { return g_storedIterations.load(); }

// Clamping keeps the count within what HashSecret accepts: 0 becomes 1 and 20000000 becomes
// 10000000.
void SetStoredSecretIterations(int iterations) { g_storedIterations.store(std::clamp(iterations, 1, kMaxIterations)); }

} // namespace kivora::settings
