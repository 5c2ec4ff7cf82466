// Each of the four windows, as the runtime builds it, compared with its
// checked-in structure dump under golden/. A difference fails with a unified
// diff. After an intended change, write the baselines anew with
//
//     ZV_UPDATE_GOLDEN=1 ctest --preset dev -R QtGoldenStructure
//
// (or the same variable for the test executable) and review the diff before
// committing them.

#include "RuntimeFixture.h"
#include "WindowDump.h"

#include "app/Project.h"

#include <QFile>
#include <QTextStream>

#include <gmock/gmock.h>

#include <cstdlib>

namespace zvtest {
namespace {

    std::vector<std::string> readLines(const QString& path, bool& found)
    {
        std::vector<std::string> lines;
        QFile file(path);
        found = file.open(QIODevice::ReadOnly | QIODevice::Text);
        if (!found)
            return lines;
        QTextStream in(&file);
        in.setEncoding(QStringConverter::Utf8);
        while (!in.atEnd())
            lines.push_back(in.readLine().toStdString());
        return lines;
    }

    bool writeLines(const QString& path, const std::vector<std::string>& lines)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            return false;
        for (const std::string& line : lines) {
            file.write(line.data(), static_cast<qint64>(line.size()));
            file.write("\n", 1);
        }
        return true;
    }

    bool updating()
    {
        const char* value = std::getenv("ZV_UPDATE_GOLDEN");
        return value && std::string_view(value) == "1";
    }

    class QtGoldenStructure : public RuntimeTest, public testing::WithParamInterface<std::string> {
    protected:
        void SetUp() override
        {
            RuntimeTest::SetUp();
            start(app::windowTable());
        }
    };

    TEST_P(QtGoldenStructure, BuiltWindowMatchesItsBaseline)
    {
        const std::string window = GetParam();
        reach(window);
        const runtime::FormWindow* live = this->live(window);
        ASSERT_NE(live, nullptr) << window
                                 << " was not reached; RuntimeTest::reach says how the user reaches each window";
        const std::vector<std::string> actual = dumpWindow(*live);

        const QString path = QStringLiteral(ZV_GOLDEN_DIR "/%1.txt").arg(QString::fromStdString(window));
        if (updating()) {
            ASSERT_TRUE(writeLines(path, actual)) << "cannot write " << path.toStdString();
            std::printf("wrote %s\n", path.toStdString().c_str());
            return;
        }
        bool found = false;
        const std::vector<std::string> expected = readLines(path, found);
        ASSERT_TRUE(found) << "no baseline " << path.toStdString() << "; write it with ZV_UPDATE_GOLDEN=1";
        const std::string diff = unifiedDiff(expected, actual, "golden/" + window + ".txt", "built " + window);
        EXPECT_TRUE(diff.empty()) << "the built window differs from its baseline (ZV_UPDATE_GOLDEN=1 writes it anew):\n"
                                  << diff;
    }

    // Every window of the table, so that a window added to it needs a
    // baseline and a way to reach it (RuntimeTest::reach) before this passes.
    std::vector<std::string> everyWindow()
    {
        std::vector<std::string> names;
        for (const windows::WindowClass* windowClass : app::windowTable())
            names.emplace_back(windowClass->description.name);
        return names;
    }

    INSTANTIATE_TEST_SUITE_P(EveryWindow, QtGoldenStructure, testing::ValuesIn(everyWindow()),
        [](const testing::TestParamInfo<std::string>& info) { return info.param; });

    // The diff is what a reviewer reads when a baseline breaks.
    TEST(QtGoldenDiff, ShowsChangedLinesWithTheirContext)
    {
        std::vector<std::string> before;
        for (int i = 0; i < 20; ++i)
            before.push_back("l" + std::to_string(i));
        std::vector<std::string> after = before;
        after[3] = "L3";
        after.push_back("new");
        EXPECT_EQ(unifiedDiff(before, before, "x", "y"), "");
        EXPECT_EQ(unifiedDiff(before, after, "x", "y"),
            "--- x\n+++ y\n"
            "@@ -1,7 +1,7 @@\n l0\n l1\n l2\n-l3\n+L3\n l4\n l5\n l6\n"
            "@@ -18,3 +18,4 @@\n l17\n l18\n l19\n+new\n");
    }

} // namespace
} // namespace zvtest
