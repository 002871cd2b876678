// Text through SDL2_ttf: every language the game offers gets real glyphs in every font the
// screens ask for; measured and drawn widths agree; right-to-left runs are laid out in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/backend/sdl/sdl_backends.hpp"
#include "engine/log.hpp"

namespace {

// Checks the SDL2_ttf text rasteriser and the font table that steers it. A font name and a text go
// in; the text is split into runs by script and direction, a face is chosen for each, and the
// result is measured, wrapped or drawn. The TtfFonts tests share one rasteriser, so faces opened
// by one test may still be open in the next. The FontMap tests need no shared state: they parse a
// table from a string, look up scripts, or build a small font folder of their own.
const char* kGameFonts[] = {"Arial Rounded MT Bold", "GROBOLD", "Debussy", "Impact", "Arial", "Arial Bold"};

// A few words of each of the game's 55 languages, with the letters peculiar to each.
struct Sample {
    const char* lang;
    const char* text;
};
// The number of entries is asserted in EveryLanguageHasRealGlyphsInEveryGameFont, so adding or
// dropping a language means changing the 55 there as well.
const Sample kSamples[] = {
    {"ad", "Hola, bon dia! l·l ç"}, {"af", "Goeie môre, ê ë ï ô"}, {"ar", "مرحبا بالعالم ١٢٣"},
    {"be", "Прывітанне ў свет і"}, {"bg", "Здравей свят ъ щ"}, {"bn", "হ্যালো বিশ্ব"},
    {"bs", "Zdravo svijete č ć đ š ž"}, {"ca", "Hola món à ç è l·l"}, {"cs", "Příliš žluťoučký kůň ě"},
    {"da", "Hej verden æ ø å"}, {"de", "Grüß Gott ä ö ü ß"}, {"el", "Γειά σου κόσμε ώ ϊ"},
    {"em", "Hello world"}, {"en", "Hello world"}, {"eo", "Saluton mondo ĉ ĝ ĥ ĵ ŝ ŭ"},
    {"es", "¡Hola mundo! ñ á ¿"}, {"et", "Tere maailm õ ä ö ü š ž"}, {"fa", "سلام دنیا پ چ ژ گ ی"},
    {"fi", "Hei maailma ä ö å"}, {"fr", "Bonjour le monde é è ê ç œ"}, {"he", "שלום עולם"},
    {"hi", "नमस्ते दुनिया"}, {"hr", "Pozdrav svijete č ć đ"}, {"hu", "Helló világ ő ű"},
    {"id", "Halo dunia"}, {"it", "Ciao mondo à è ì ò ù"}, {"ja", "こんにちは世界 カタカナ"},
    {"ka", "გამარჯობა მსოფლიო"}, {"kn", "ನಮಸ್ಕಾರ ಪ್ರಪಂಚ"}, {"ko", "안녕하세요 세계"},
    {"lt", "Labas pasauli ą č ę ė į š ų ū ž"}, {"lv", "Sveika pasaule ā č ē ģ ī ķ ļ ņ š ū ž"},
    {"mk", "Здраво свету ѓ ќ ѕ љ њ џ"}, {"mr", "नमस्कार जग ळ"}, {"nl", "Hallo wereld ij é"},
    {"no", "Hei verden æ ø å"}, {"pa", "ਸਤ ਸ੍ਰੀ ਅਕਾਲ ਦੁਨੀਆ"}, {"pl", "Zażółć gęślą jaźń"},
    {"pt", "Olá mundo ã õ ç"}, {"px", "Hello world"}, {"ro", "Salut lume ă â î ș ț"},
    {"ru", "Привет мир ё ы э"}, {"sk", "Ahoj svet ä ľ ĺ ŕ ô"}, {"sl", "Pozdravljen svet č š ž"},
    {"sq", "Përshëndetje botë ç ë"}, {"sr", "Здраво свете ђ ћ џ"}, {"sv", "Hej världen å ä ö"},
    {"ta", "வணக்கம் உலகம்"}, {"te", "హలో ప్రపంచం"}, {"th", "สวัสดีชาวโลก"},
    {"tr", "Merhaba dünya ğ ı İ ş ç ö ü"}, {"uk", "Привіт світ ї є ґ"}, {"ur", "ہیلو دنیا ے ٹ ڈ"},
    {"vi", "Xin chào thế giới ơ ư ữ ặ đ"}, {"zh", "你好世界 学习"},
};

// One rasteriser serves the whole suite, which saves opening the faces anew for each test. The
// pointer is raw and owned by the fixture: release() takes it out of its smart pointer and
// TearDownTestSuite deletes it.
class TtfFonts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fonts = eng::makeTtfFontRasteriser("").release(); }
    static void TearDownTestSuite() {
        delete fonts;
        fonts = nullptr;
    }
    static eng::TtfFontRasteriser* fonts;
};
eng::TtfFontRasteriser* TtfFonts::fonts = nullptr;

// Columns of the picture that hold any ink.
std::vector<bool> inkColumns(const eng::Image& img) {
    // A column counts once its alpha passes 64 of 255 in some row, so the faintest smoothed edges
    // of letters are left out.
    std::vector<bool> cols(size_t(img.width), false);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.pixel(x, y)[3] > 64) cols[size_t(x)] = true;
    return cols;
}

// Uses the same alpha threshold as inkColumns; each comparison adds 0 or 1.
int inkPixels(const eng::Image& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) n += img.pixel(x, y)[3] > 64;
    return n;
}

TEST_F(TtfFonts, EveryLanguageHasRealGlyphsInEveryGameFont) {
    ASSERT_EQ(std::size(kSamples), 55u);
    ASSERT_TRUE(fonts->hasFonts());
    for (const char* font : kGameFonts)
        for (auto& s : kSamples) {
            // Covers 6 fonts × 55 languages. Zero missing means the chosen face or a fallback has
            // a glyph for each character.
            EXPECT_EQ(fonts->countMissingGlyphs(font, s.text), 0) << font << " / " << s.lang << ": " << s.text;
            eng::TextRequest req;
            req.font = font;
            req.size = 30;
            req.text = s.text;
            eng::Image img;
            ASSERT_TRUE(fonts->render(req, img)) << font << " / " << s.lang;
            // A picture can be made and still be blank, so some real ink is asked for as well.
            EXPECT_GT(inkPixels(img), 50) << font << " / " << s.lang;
        }
}

TEST_F(TtfFonts, ScriptsPickTheirOwnFallbackFaces) {
    // The face depends on both the name and the script: "play" in GROBOLD gives Andika, Arabic in
    // GROBOLD gives the bold Naskh. Chinese and Korean share one collection file.
    struct Case {
        const char* font;
        const char* text;
        const char* file;
    } cases[] = {
        {"GROBOLD", "play", "Andika-Bold.ttf"},
        {"Arial", "play", "LiberationSans-Regular.ttf"},
        {"No Such Font", "play", "LiberationSans-Regular.ttf"},  // the default face
        {"GROBOLD", "مرحبا", "NotoNaskhArabic-Bold.ttf"},
        {"GROBOLD", "नमस्ते", "NotoSansDevanagari-Bold.ttf"},
        {"GROBOLD", "สวัสดี", "NotoSansThai-Bold.ttf"},
        {"GROBOLD", "你好", "NotoSansCJK-Bold.ttc"},
        {"GROBOLD", "안녕", "NotoSansCJK-Bold.ttc"},
    };
    for (auto& c : cases) EXPECT_EQ(fonts->fontFileFor(c.font, c.text), c.file) << c.font << " " << c.text;
}

// Digits and punctuation join the run of the script around them, but the script's face may lack
// them (Noto Sans Thai has no ASCII digits, Noto Naskh Arabic no en dash): they are drawn with
// another face instead of a box, and stay where they are read.
TEST_F(TtfFonts, SharedCharactersTheScriptFaceLacksComeFromAnotherFace) {
    // In the first case the space stays with the Thai word and the digit becomes a run of its own.
    // In the Arabic case the dash stands between the words, and the word read first comes last in
    // the list because it is drawn at the right.
    struct Case {
        const char* text;
        std::vector<std::string> visual;  // runs, left to right
    } cases[] = {
        {"ประถม 1", {"ประถม ", "1"}},
        {"อนุบาล 2", {"อนุบาล ", "2"}},
        {"ต้องเลือก 16 คำ", {"ต้องเลือก ", "16", " คำ"}},
        {"مرحبا – أهلا", {" أهلا", "–", "مرحبا "}},
    };
    for (auto& c : cases) {
        EXPECT_EQ(fonts->countMissingGlyphs("GROBOLD", c.text), 0) << c.text;
        EXPECT_EQ(fonts->visualRuns("GROBOLD", c.text), c.visual) << c.text;
    }
    // A text whose face has every glyph stays one run.
    EXPECT_EQ(fonts->visualRuns("GROBOLD", "สวัสดี"), std::vector<std::string>{"สวัสดี"});
}

TEST_F(TtfFonts, MeasuredWidthIsTheDrawnWidth) {
    const char* texts[] = {"Hello", "the", "مرحبا", "नमस्ते", "你好世界", "Привет", "mix مرحبا"};
    for (const char* font : {"GROBOLD", "Arial Rounded MT Bold"})
        for (float size : {12.0f, 40.0f, 73.4f})
            for (const char* t : texts) {
                // The comparisons below are exact, so measuring must give whole pixels, even for a
                // size such as 73.4.
                eng::Size m = fonts->measure(font, size, t);
                eng::TextRequest req;
                req.font = font;
                req.size = size;
                req.text = t;
                eng::Image img;
                ASSERT_TRUE(fonts->render(req, img)) << t;
                EXPECT_EQ(float(img.width), m.width) << font << " " << size << " " << t;
                EXPECT_EQ(float(img.height), m.height) << font << " " << size << " " << t;
                // A loose range for the line height that holds across scripts: at size 40 it must
                // lie between 36 and 100 pixels.
                EXPECT_GT(m.height, size * 0.9f) << t;
                EXPECT_LT(m.height, size * 2.5f) << t;
            }
}

TEST_F(TtfFonts, FontsClosedPastTheBoundMeasureAndDrawTheSameWhenAskedAgain) {
    // A text fitted through a hundred sizes, in two scripts (two faces each size), then the first
    // sizes again: those fonts were closed meanwhile and open anew.
    const char* texts[] = {"Hello", "Привет мир"};
    // Filled size by size with both texts inside: 8 px "Hello", 8 px Russian, 9 px "Hello" and so
    // on, 200 entries in all.
    std::vector<eng::Size> first;
    for (int px = 8; px < 108; ++px)
        for (const char* t : texts) first.push_back(fonts->measure("GROBOLD", float(px), t));
    // Walks the first 20 entries in the order they were stored, so the two loops below must nest
    // the same way as the ones above.
    size_t i = 0;
    for (int px = 8; px < 18; ++px)
        for (const char* t : texts) {
            EXPECT_EQ(fonts->measure("GROBOLD", float(px), t), first[i]) << px << " " << t;
            eng::TextRequest req;
            req.font = "GROBOLD";
            req.size = float(px);
            req.text = t;
            eng::Image img;
            ASSERT_TRUE(fonts->render(req, img)) << px << " " << t;
            EXPECT_EQ(float(img.width), first[i].width) << px << " " << t;
            EXPECT_GT(inkPixels(img), 0) << px << " " << t;
            ++i;
        }
}

TEST_F(TtfFonts, ArabicIsShapedAndRightToLeftRunsComeFirstFromTheRight) {
    // Joined letters are narrower than the same letters standing alone.
    float one = fonts->measure("GROBOLD", 40, "ب").width;
    float three = fonts->measure("GROBOLD", 40, "ببب").width;
    // The 2 pixels keep mere rounding from passing as joining: if one letter measured 20, three
    // would have to stay under 58.
    EXPECT_LT(three, one * 3 - 2) << "letters are not joined";

    // In a right-to-left paragraph a Latin word written last stands at the left.
    auto render = [&](const char* text) {
        eng::TextRequest req;
        req.font = "GROBOLD";
        req.size = 40;
        req.text = text;
        eng::Image img;
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a lambda that
        // returns a value.
        EXPECT_TRUE(fonts->render(req, img));
        return img;
    };
    // The word alone is the pattern. It should stand at the left edge of both mixed lines: last in
    // a right-to-left paragraph, first in a left-to-right one.
    eng::Image latin = render("abc");
    eng::Image rtl = render("مرحبا abc");
    eng::Image ltr = render("abc مرحبا");
    auto latinCols = inkColumns(latin);
    auto rtlCols = inkColumns(rtl), ltrCols = inkColumns(ltr);
    ASSERT_GT(rtl.width, latin.width);
    // Comparing ink column by column over the width of "abc" shows both the place and the shape of
    // the word.
    for (int x = 0; x < latin.width; ++x) {
        EXPECT_EQ(rtlCols[size_t(x)], latinCols[size_t(x)]) << "column " << x << " of the right-to-left line";
        EXPECT_EQ(ltrCols[size_t(x)], latinCols[size_t(x)]) << "column " << x << " of the left-to-right line";
    }
}

TEST_F(TtfFonts, WrapsLongTextIntoTheBoxWidth) {
    eng::TextRequest req;
    req.font = "Arial";
    req.size = 20;
    req.text = "the quick brown fox jumps over the lazy dog";
    req.wrapWidth = 120;
    req.align = eng::TextHAlign::Center;
    eng::Image img;
    ASSERT_TRUE(fonts->render(req, img));
    // With a wrap width the picture is as wide as the box, not as its longest line, which leaves
    // room for centring.
    EXPECT_EQ(img.width, 120);
    float line = fonts->measure("Arial", 20, "the").height;
    EXPECT_GE(float(img.height), line * 3);
    // Text without spaces (Chinese) breaks between characters.
    req.text = "你好世界你好世界你好世界";
    ASSERT_TRUE(fonts->render(req, img));
    EXPECT_EQ(img.width, 120);
    EXPECT_GE(float(img.height), fonts->measure("Arial", 20, "你").height * 2);
}

TEST_F(TtfFonts, OddInputIsHandled) {
    eng::TextRequest req;
    req.font = "Arial";
    req.size = 20;
    eng::Image img;
    req.text = "";
    EXPECT_FALSE(fonts->render(req, img));
    req.text = "   ";
    // Spaces have width but no ink, so drawing reports failure just as it does for an empty text.
    EXPECT_FALSE(fonts->render(req, img)) << "nothing to draw";
    EXPECT_EQ(fonts->measure("Arial", 20, "").width, 0);
    EXPECT_EQ(fonts->measure("Arial", 0, "abc").width, 0);
    EXPECT_EQ(fonts->measure("Arial", -3, "abc").width, 0);
    // NaN fails every ordered comparison, so a plain "size <= 0" check would let it through; it
    // must still measure as 0.
    EXPECT_EQ(fonts->measure("Arial", std::nanf(""), "abc").width, 0);
    // Broken UTF-8 measures as replacement characters, never crashes.
    std::string broken = "ab\xff\xc3(\xe2\x82";
    EXPECT_GT(fonts->measure("Arial", 20, broken).width, 0);
    req.text = broken;
    EXPECT_TRUE(fonts->render(req, img));
    req.text = "two\nlines";
    ASSERT_TRUE(fonts->render(req, img));
    // The newline alone breaks the line; this request sets no wrap width.
    EXPECT_GE(float(img.height), fonts->measure("Arial", 20, "two").height * 2);
}

TEST(FontMap, ParsesNamesDefaultsAndScriptsAndNamesBadLines) {
    std::vector<std::string> warnings;
    // The sink holds a reference to the local list, so the old one is put back straight after
    // parsing, before an assertion can leave the test early.
    auto old = eng::setLogSink([&](eng::LogLevel, const std::string&, const std::string& text) { warnings.push_back(text); });
    auto entries = eng::parseFontMap(
        "# comment\nGROBOLD\tAndika-Bold.ttf\n*\tDefault.ttf\r\nscript:Arab\tNaskh.ttf\nbroken line\n"
        "script:Toolong\tX.ttf\nEvil\t../../etc/passwd\n",
        "test table");
    eng::setLogSink(old);
    // Of seven lines, the comment is skipped and three are kept. The last three are refused: one
    // has no tab, one has a script tag longer than four letters, one has a file path that leaves
    // the folder.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].kind, eng::FontMapEntry::Kind::Name);
    EXPECT_EQ(entries[0].file, "Andika-Bold.ttf");
    EXPECT_EQ(entries[1].kind, eng::FontMapEntry::Kind::Default);
    // This line of the table ends in \r\n; the \r must not become part of the file name.
    EXPECT_EQ(entries[1].file, "Default.ttf");
    EXPECT_EQ(entries[2].kind, eng::FontMapEntry::Kind::Script);
    // The key is the bare tag, without the "script:" prefix.
    EXPECT_EQ(entries[2].key, "Arab");
    ASSERT_EQ(warnings.size(), 3u);
    // Lines are counted from 1 and the comment line counts too, so the first refused line is the
    // fifth.
    EXPECT_NE(warnings[0].find("line 5"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("line 6"), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[2].find("line 7"), std::string::npos) << warnings[2];
}

TEST(FontMap, ScriptsOfCodePoints) {
    struct Case {
        // Scripts are named by four-letter ISO 15924 codes. Zyyy marks characters shared between
        // scripts, such as spaces and digits; Zinh marks combining signs that take the script of
        // their base letter.
        char32_t cp;
        const char* script;
    } cases[] = {{U'a', "Latn"}, {U' ', "Zyyy"}, {U'7', "Zyyy"}, {0x1EEF, "Latn"}, {0x0301, "Zinh"},
                 {0x0416, "Cyrl"}, {0x05D0, "Hebr"}, {0x0628, "Arab"}, {0x06CC, "Arab"}, {0x0915, "Deva"},
                 {0x0E01, "Thai"}, {0x10D0, "Geor"}, {0x3042, "Kana"}, {0x4E2D, "Hani"}, {0xAC00, "Hang"},
                 {0x1F600, "Zyyy"}};
    for (auto& c : cases) EXPECT_STREQ(eng::scriptOfCodePoint(c.cp), c.script) << std::hex << uint32_t(c.cp);
    EXPECT_TRUE(eng::isRightToLeftScript("Arab"));
    EXPECT_FALSE(eng::isRightToLeftScript("Deva"));
}

TEST(FontMap, APackWithoutUsableFontsMeasuresApproximatelyAndDrawsNothing) {
    // The process id keeps test runs at the same time from sharing a folder.
    auto dir = std::filesystem::temp_directory_path() / ("lumirrow-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the table is fully written
    // before the rasteriser reads it.
    std::ofstream(dir / "fontmap.txt") << "GROBOLD\tNoSuchFile.ttf\n*\tAlsoMissing.ttf\n";
    auto old = eng::setLogSink([](eng::LogLevel, const std::string&, const std::string&) {});
    auto f = eng::makeTtfFontRasteriser(dir.string());
    eng::setLogSink(old);
    EXPECT_FALSE(f->hasFonts());
    eng::Size m = f->measure("GROBOLD", 20, "abcd");
    // Without a face, the width is estimated as 0.55 of the size per character: 0.55 × 20 × 4 =
    // 44.
    EXPECT_FLOAT_EQ(m.width, 0.55f * 20 * 4);
    eng::TextRequest req;
    req.font = "GROBOLD";
    req.text = "abcd";
    eng::Image img;
    EXPECT_FALSE(f->render(req, img));
    std::filesystem::remove_all(dir);

    // A pack folder that has the files of the table draws with them.
    auto pack = std::filesystem::temp_directory_path() / ("lumirrow-pack-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(pack);
    // Needs the DejaVu font installed at this path; copy_file throws if it is absent and the test
    // fails there.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", pack / "Mine.ttf");
    std::ofstream(pack / "fontmap.txt") << "GROBOLD\tMine.ttf\n";
    auto g = eng::makeTtfFontRasteriser(pack.string());
    EXPECT_TRUE(g->hasFonts());
    EXPECT_EQ(g->fontFileFor("GROBOLD", "abc"), "Mine.ttf");
    std::filesystem::remove_all(pack);
}

}  // namespace

namespace {

TEST_F(TtfFonts, RunsAreOrderedForReadingInEitherDirection) {
    using V = std::vector<std::string>;
    // Runs are listed from left to right on the screen, while the text inside a run keeps its
    // reading order. In "go שלום 42 עולם now" the first letter makes the paragraph left-to-right,
    // so "go " and " now" keep the ends, and the Hebrew stretch between them is turned round with
    // 42 in its middle.
    struct Case {
        const char* text;
        V visual;
    } cases[] = {
        {"hello world", {"hello world"}},
        {"abc مرحبا", {"abc ", "مرحبا"}},
        {"مرحبا abc", {"abc", "مرحبا "}},
        // Numbers inside right-to-left text keep reading left to right.
        {"عدد 123 تفاحة", {" تفاحة", "123", "عدد "}},
        {"عدد ١٢٣", {"١٢٣", "عدد "}},
        {"السعر 3.50", {"3.50", "السعر "}},
        // Spaces between the two directions go with the paragraph's.
        {"go שלום 42 עולם now", {"go ", " עולם", "42", "שלום ", " now"}},
        {"שלום world עולם", {" עולם", "world", "שלום "}},
    };
    for (auto& c : cases) EXPECT_EQ(fonts->visualRuns("GROBOLD", c.text), c.visual) << c.text;
}

TEST_F(TtfFonts, LinesBreakBetweenWordsAndNeverInsideALetterCluster) {
    auto lines = fonts->wrappedLines("Arial", 20, "the quick brown fox jumps", 100);
    ASSERT_GE(lines.size(), 2u);
    std::string joined;
    for (auto& l : lines) {
        EXPECT_LE(fonts->measure("Arial", 20, l).width, 100) << l;
        // The space at a break belongs to neither line, so one is put back to rebuild the
        // sentence.
        joined += (joined.empty() ? "" : " ") + l;
    }
    EXPECT_EQ(joined, "the quick brown fox jumps");
    // Scripts written without spaces break between clusters: no line starts with a vowel sign,
    // a mark or the letter after a virama.
    const char* texts[] = {"สวัสดีชาวโลกที่สวยงามมากมาย", "नमस्तेदुनियाक्षत्रियस्त्री", "你好世界你好世界你好世界"};
    for (const char* t : texts) {
        auto ls = fonts->wrappedLines("GROBOLD", 30, t, 60);
        ASSERT_GE(ls.size(), 2u) << t;
        std::string all;
        for (auto& l : ls) {
            all += l;
            ASSERT_FALSE(l.empty());
            // The first character of the line.
            unsigned char c0 = static_cast<unsigned char>(l[0]);
            // Decodes one UTF-8 character of one, two or three bytes, enough for these texts. The
            // Thai letter E0 B8 AA gives 0x38 << 6 | 0x2A = 0x0E2A.
            char32_t first = c0 < 0x80 ? c0 : c0 < 0xE0 ? ((c0 & 0x1F) << 6) | (l[1] & 0x3F)
                                                      : ((c0 & 0x0F) << 12) | ((l[1] & 0x3F) << 6) | (l[2] & 0x3F);
            // Thai vowel signs and tone marks written above or below a letter. Vowels with a place
            // of their own, such as U+0E32, are not in the ranges.
            bool thaiSign = first == 0x0E31 || (first >= 0x0E34 && first <= 0x0E3A) || (first >= 0x0E47 && first <= 0x0E4E);
            // Devanagari dependent signs and the virama; U+093D is left out because it is a
            // letter. The second half also matches any lower code point, which is why the next
            // line asks for at least 0x0900.
            bool devaSign = (first >= 0x093A && first <= 0x094F && first != 0x093D) || first <= 0x0903;
            EXPECT_FALSE(thaiSign || (first >= 0x0900 && devaSign)) << t << " line: " << l;
        }
        // These lines are joined without spaces, so a character dropped, doubled or added at a
        // break would show.
        EXPECT_EQ(all, t) << "nothing lost";
    }
}

TEST_F(TtfFonts, FittingThroughHundredsOfSizesKeepsDrawingMixedText) {
    // Every size opens fonts of its own; the cache starts over now and then, never under a line
    // being drawn.
    for (int size = 4; size < 400; size += 3) {
        eng::TextRequest req;
        req.font = "GROBOLD";
        // Halving gives 132 sizes from 2 to 198.5, whole and fractional in turn.
        req.size = float(size) / 2;
        req.text = "abc مرحبا नमस्ते 你好";
        eng::Image img;
        ASSERT_TRUE(fonts->render(req, img)) << size;
        // Measured after drawing, so the widths must agree even if the cache was emptied between
        // the two calls.
        EXPECT_EQ(float(img.width), fonts->measure("GROBOLD", req.size, req.text).width) << size;
    }
}

}  // namespace
