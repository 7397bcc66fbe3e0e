// Helpers of the store's tests: a unique temporary folder per test and raw file access.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kxtest {

using Bytes = std::vector<unsigned char>;

// A fresh folder under the system's temporary folder, removed with its contents afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    std::string m_dir;
};

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);
Bytes FromText(const std::string& text);
// The stored form of a payload: magic, complemented payload, magic.
Bytes Stored(const Bytes& payload);
// The payload of a stored container (no frame check beyond the length).
Bytes PayloadOf(const Bytes& stored);
Bytes Hex(const std::string& spaced); // "02 01 61" -> bytes
bool FileExists(const std::string& path);
// Sets the modification time of a file to noon local time of the date.
void SetModifiedDate(const std::string& path, int year, int month, int day);
int CountOpenDescriptors();

} // namespace kxtest
