/*
 * Writes a workbook of long shared texts with the project's writer and expects the check to pass
 * it, then gives the check bytes and a path that hold no container and expects Unreadable.
 */
#include "SharedStringCheck.h"
#include "TestSupport.h"
#include "Workbook.h"

#include <gtest/gtest.h>

namespace trelis::xls {
namespace {

TEST(SharedStringCheckTest, OurWorkbooksPass)
{
    test::TempDir dir;
    const std::string path = dir.File("ours.xls");
    auto writer = CreateXlsWriter();
    std::string error;
    ASSERT_TRUE(writer->Create(path, error));
    ASSERT_TRUE(writer->AddSheet("ALARM", {"a"}, error));
    std::string wide;
    for (int i = 0; i < 8221; ++i) wide += "解";
    // Long texts at many different offsets within their records.
    for (int i = 0; i < 40; ++i) {
        // Each character takes three bytes, so the cut falls between characters: i = 1 keeps 8124
        // of them, 24372 bytes. The changing lengths keep all 80 texts distinct.
        ASSERT_TRUE(writer->AddRow({wide.substr(0, 3 * (8221 - i * 97))}, error)) << error;
        ASSERT_TRUE(writer->AddRow({std::string(16444 - i * 101, 'a' + i % 26)}, error)) << error;
    }
    ASSERT_TRUE(writer->Close(error)) << error;
    EXPECT_EQ(CheckSharedStringsOfFile(path), SharedStringCheck::Ok);
}

TEST(SharedStringCheckTest, WhatIsNotAContainerIsLeftToTheReader)
{
    EXPECT_EQ(CheckSharedStrings({}), SharedStringCheck::Unreadable);
    EXPECT_EQ(CheckSharedStrings(std::vector<std::uint8_t>(4096, 0xD0)), SharedStringCheck::Unreadable);
    EXPECT_EQ(CheckSharedStringsOfFile("/nonexistent/file.xls"), SharedStringCheck::Unreadable);
}

}  // namespace
}  // namespace trelis::xls
