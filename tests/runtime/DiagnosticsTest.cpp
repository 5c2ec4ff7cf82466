// Standard error as the program writes it: repeats counted, a full or closed
// pipe never waited on.

#include "runtime/Diagnostics.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct Pipe {
    int read = -1, write = -1;
    Pipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            read = ends[0];
            write = ends[1];
            ::fcntl(read, F_SETFL, O_NONBLOCK);
        }
    }
    ~Pipe()
    {
        closeRead();
        if (write >= 0)
            ::close(write);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void closeRead()
    {
        if (read >= 0)
            ::close(read);
        read = -1;
    }
    std::string drain() const
    {
        std::string text;
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(read, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        return text;
    }
};

TEST(Diagnostics, RepeatsAreCountedAndSaidWithTheNextDifferentLine)
{
    Pipe pipe;
    ASSERT_GE(pipe.read, 0);
    runtime::DiagnosticChannel channel(pipe.write);
    channel.say("first");
    for (int i = 0; i < 1000; ++i)
        channel.say("again");
    channel.say("last");
    channel.say("last");
    channel.flushRepeats();
    EXPECT_EQ(pipe.drain(),
        "first\n"
        "again\n"
        "zumo-vellacor: the line above was repeated 999 more times\n"
        "last\n"
        "zumo-vellacor: the line above was repeated 1 more time\n");
}

TEST(Diagnostics, LinesOfOneShapeAreSaidOnceAndCountedAtTheEnd)
{
    Pipe pipe;
    ASSERT_GE(pipe.read, 0);
    runtime::DiagnosticChannel channel(pipe.write);
    // Two warnings for each message a peer sends, each with its own numbers
    // and names.
    for (int i = 0; i < 1000; ++i) {
        channel.sayFirstOfShape("atomName: bad atom " + std::to_string(1000 + i));
        channel.sayFirstOfShape("Unhandled client message: \"ATOM_" + std::to_string(i) + "\"");
    }
    channel.sayFirstOfShape("another warning");
    channel.flushRepeats();
    EXPECT_EQ(pipe.drain(),
        "atomName: bad atom 1000\n"
        "Unhandled client message: \"ATOM_0\"\n"
        "another warning\n"
        "zumo-vellacor: 999 more lines like \"Unhandled client message: \"ATOM_0\"\" left out\n"
        "zumo-vellacor: 999 more lines like \"atomName: bad atom 1000\" left out\n");
}

TEST(Diagnostics, WhatALibraryWritesMeanwhileIsSaidThroughTheChannel)
{
    Pipe pipe, library;
    ASSERT_GE(pipe.read, 0);
    ASSERT_GE(library.read, 0);
    runtime::DiagnosticChannel channel(pipe.write);
    channel.sayWhatIsWrittenDuring(library.write, [&library] {
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(::write(library.write, "No writable cache directories\n", 30), 30);
        ASSERT_EQ(::write(library.write, "unended", 7), 7);
    });
    channel.flushRepeats();
    EXPECT_EQ(pipe.drain(),
        "No writable cache directories\n"
        "zumo-vellacor: the line above was repeated 19 more times\n"
        "unended\n");
    // Afterwards the descriptor is the library's own again.
    ASSERT_EQ(::write(library.write, "after", 5), 5);
    EXPECT_EQ(library.drain(), "after");
}

TEST(Diagnostics, ItsOwnLinesGoOutAtOnceWhileItsDescriptorIsHeld)
{
    Pipe pipe;
    ASSERT_GE(pipe.read, 0);
    runtime::DiagnosticChannel channel(pipe.write);
    // The channel on standard error, with standard error held: a line said
    // just before the process ends must be out already.
    channel.sayWhatIsWrittenDuring(pipe.write, [&pipe, &channel] {
        ASSERT_EQ(::write(pipe.write, "library\n", 8), 8);
        channel.say("own");
        EXPECT_EQ(pipe.drain(), "own\n");
    });
    EXPECT_EQ(pipe.drain(), "library\n");
}

TEST(Diagnostics, AFullPipeCostsLinesNotTime)
{
    Pipe pipe;
    ASSERT_GE(pipe.read, 0);
    const int capacity = ::fcntl(pipe.write, F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    runtime::DiagnosticChannel channel(pipe.write);
    // Three times what the pipe holds; a blocking write would never return.
    const std::string line(100, 'x');
    const int lines = 3 * capacity / 100;
    for (int i = 0; i < lines; ++i)
        channel.say(line + std::to_string(i));
    const std::uint64_t dropped = channel.dropped();
    EXPECT_GT(dropped, std::uint64_t(lines / 2));
    const std::string first = pipe.drain();
    EXPECT_EQ(first.rfind(line + "0\n", 0), 0u);
    // Once there is room again, the loss is said before the next line.
    channel.say("after");
    EXPECT_EQ(pipe.drain(),
        "zumo-vellacor: " + std::to_string(dropped) + " lines of diagnostics could not be written\nafter\n");
}

TEST(Diagnostics, NobodyReadingRaisesNoSignal)
{
    Pipe pipe;
    pipe.closeRead();
    runtime::DiagnosticChannel channel(pipe.write);
    // A write to a pipe without a reader would raise SIGPIPE and end the
    // test process.
    channel.say("into the void");
    EXPECT_EQ(channel.dropped(), 1u);
}

TEST(Diagnostics, ALineLongerThanAPipeTakesAtOnceIsCut)
{
    Pipe pipe;
    ASSERT_GE(pipe.read, 0);
    runtime::DiagnosticChannel channel(pipe.write);
    channel.say(std::string(10000, 'y'));
    const std::string written = pipe.drain();
    EXPECT_EQ(written.size(), std::size_t(PIPE_BUF));
    EXPECT_EQ(written.back(), '\n');
}

} // namespace
