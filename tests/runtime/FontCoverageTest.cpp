// Every text the four windows show can be drawn in the font it is shown in:
// the face stands in for the described one as intended, and that face itself
// has a glyph for every character, so nothing silently falls back to another
// font or to empty boxes.

#include "RuntimeFixture.h"

#include "app/Project.h"
#include "catalogue/Catalogue.h"
#include "runtime/Look.h"
#include "runtime/Strings.h"

#include <QFontInfo>
#include <QRawFont>

#include <gmock/gmock.h>

#include <map>

namespace zvtest {
namespace {

    struct ShownText {
        std::string where;
        std::string_view face; // empty for the platform's fonts
        QFont font;
        QString text;
    };

    // Each problem as one line, so that a failure lists all of them at once.
    std::vector<std::string> problemsOf(const ShownText& shown)
    {
        std::vector<std::string> problems;
        // The runtime's substitution table says which installed family is
        // meant for each face, and for texts that name none.
        const char* intended = runtime::substituteFamily(shown.face);
        if (!intended) {
            problems.push_back(shown.where + ": no installed family is meant for \"" + std::string(shown.face) + "\"");
            return problems;
        }
        const std::string family = familyOf(QFontInfo(shown.font));
        if (family != intended)
            problems.push_back(shown.where + ": resolves to " + family + " instead of " + intended);
        const QRawFont raw = QRawFont::fromFont(shown.font);
        if (!raw.isValid()) {
            problems.push_back(shown.where + ": the font cannot be loaded");
            return problems;
        }
        for (const uint ch : shown.text.toUcs4())
            if (!raw.supportsCharacter(ch))
                problems.push_back(shown.where + ": " + family + " has no glyph for U+"
                    + QString::number(ch, 16).toUpper().rightJustified(4, QLatin1Char('0')).toStdString());
        return problems;
    }

    using runtime::qs;

    std::vector<ShownText> textsOf(const windows::WindowDescription& d)
    {
        const std::string window(d.name);
        std::vector<ShownText> texts;
        texts.push_back({ window + " title", "", runtime::defaultUserInterfaceFont(), qs(d.caption) });
        for (const windows::Control& c : d.controls) {
            if (c.caption.empty())
                continue;
            texts.push_back({ window + "." + std::string(c.name), c.font ? c.font->face : std::string_view {},
                runtime::toQFont(c.font), qs(c.caption) });
        }
        for (const windows::NumberedMenuItem& m : windows::menuItems(d))
            texts.push_back({ window + "." + std::string(m.item->name), "", runtime::menuFont(),
                qs(windows::showCaption(m.item->caption).text) });
        return texts;
    }

    class QtProgramFonts : public testing::TestWithParam<const windows::WindowClass*> { };

    TEST_P(QtProgramFonts, EveryCaptionHasAGlyphForEachCharacterInItsIntendedFace)
    {
        std::vector<std::string> problems;
        for (const ShownText& shown : textsOf(GetParam()->description))
            for (std::string& p : problemsOf(shown))
                problems.push_back(std::move(p));
        EXPECT_THAT(problems, testing::IsEmpty());
    }

    INSTANTIATE_TEST_SUITE_P(AllFour, QtProgramFonts, testing::ValuesIn(app::windowTable()),
        [](const testing::TestParamInfo<const windows::WindowClass*>& info) {
            return std::string(info.param->description.name);
        });

    TEST(QtProgramFontsPanel, EveryCatalogueTextHasGlyphsInTheInfoPanelFont)
    {
        for (const windows::WindowClass* window : app::windowTable()) {
            const windows::Control* box = windows::findControl(window->description, "txt1");
            if (!box)
                continue;
            ASSERT_TRUE(box->font.has_value());
            std::vector<std::string> problems;
            for (const catalogue::Element& e : catalogue::all())
                for (std::string_view t : { e.name, e.number, e.weight, e.melting, e.boiling })
                    for (std::string& p :
                        problemsOf({ std::string(window->description.name) + ".txt1 showing " + std::string(t),
                            box->font->face, runtime::toQFont(box->font), qs(t) }))
                        problems.push_back(std::move(p));
            EXPECT_THAT(problems, testing::IsEmpty());
        }
    }

} // namespace
} // namespace zvtest
