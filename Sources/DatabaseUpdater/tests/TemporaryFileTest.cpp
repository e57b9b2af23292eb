/*
 * Runs TemporaryFile against a real folder. Written bytes collect in a ".part" file beside the
 * destination and reach the destination path through publish(). When the object goes out of scope
 * unpublished, its ".part" file goes too, unless keep() was called.
 */
#include "files/TemporaryFile.h"
#include "progress/ProgressObserver.h"

#include <Veltor/Nds/Update/Exception.h>

#include "Files.h"
#include "TempDir.h"

#include "ExpectThrow.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Veltor::Nds::Update;
using namespace TestSupport;

TEST(TemporaryFile, PublishesWholeOrNotAtAll)
{
    TempDir dir;
    const std::string path = dir.file("sub/folder/FILE.NDS");
    writeFile(path, "old");
    {
        TemporaryFile file(path);
        file.create(); // creates the folders, truncates a leftover
        file.write("new ", 4);
        file.write("content", 7);
        // The destination still shows the old bytes because both writes went to the ".part" file.
        EXPECT_EQ(readFile(path), "old");
        file.publish();
        EXPECT_TRUE(file.isPublished());
    }
    EXPECT_EQ(readFile(path), "new content");
    EXPECT_FALSE(exists(path + ".part"));
    {
        // Ending this scope without publish() or keep() triggers the removal checked below.
        TemporaryFile file(path);
        file.create();
        file.write("abandoned", 9);
    }
    EXPECT_EQ(readFile(path), "new content");
    EXPECT_FALSE(exists(path + ".part")) << "an unpublished .part goes with its writer";
    {
        TemporaryFile file(path);
        file.create();
        // The source is the destination itself, which works because create() truncates only the
        // ".part" file.
        file.copyFrom(path, NullProgressObserver::instance());
        file.keep();
    }
    EXPECT_EQ(readFile(path + ".part"), "new content") << "a kept .part stays";
}

TEST(TemporaryFile, NeverWritesThroughALink)
{
    TempDir dir;
    const std::string path = dir.file("FILE.NDS");
    writeFile(dir.file("elsewhere"), "keep me");
    // The link sits on the exact ".part" name, so a create() that followed it would truncate
    // "elsewhere".
    std::filesystem::create_symlink(dir.file("elsewhere"), path + ".part");
    TemporaryFile file(path);
    TestSupport::expectThrow<Exception>(
        [&] { file.create(); },
        [&](const Exception& error) {
            // rfind() from position 0 can match only at the start, so the text after the path may
            // vary.
            EXPECT_EQ(std::string(error.what()).rfind("Failed to create file: " + path + ".part: ", 0), 0u)
                << error.what();
        });
    EXPECT_EQ(readFile(dir.file("elsewhere")), "keep me");
}

TEST(TemporaryFile, MissingSourceIsAReadError)
{
    TempDir dir;
    TemporaryFile file(dir.file("FILE.NDS"));
    file.create();
    EXPECT_THROW(file.copyFrom(dir.file("absent"), NullProgressObserver::instance()), Exception);
}
