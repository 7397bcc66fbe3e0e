// Salted slow hashes for the secrets kept in setting.ini (the login password and the factory
// access code), so that the file never holds them in a readable or reversible form.
//
// Stored form: "$pbkdf2-sha256$<iterations>$<salt>$<hash>" with PBKDF2-HMAC-SHA256 (OpenSSL), a
// random 16-byte salt and a 32-byte hash, both in standard base64 without padding. The iteration
// count travels with the hash, so it can be raised later without losing stored secrets.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kivora::settings {

inline constexpr int kPasswordHashIterations = 600000;

// The stored form of secret (UTF-8); nullopt when no random salt could be drawn.
std::optional<std::string> HashSecret(std::string_view secret, int iterations = kPasswordHashIterations);

// The iteration count of the secrets the settings store: kPasswordHashIterations unless a test
// program lowered it (each hash costs a noticeable part of a second; verifying reads the count
// from the stored form, so hashes of any count verify alike).
int StoredSecretIterations();
void SetStoredSecretIterations(int iterations);

// True when stored has the form above (whatever its hash).
bool IsHashedSecret(std::string_view stored);

// True when stored is a well-formed hash of secret. Compares in constant time.
bool VerifySecret(std::string_view stored, std::string_view secret);

} // namespace kivora::settings
