/*
 * Checks the announcement sanitizer from the outside: pages go in as strings, and the markup that
 * comes out is compared byte for byte or measured against the limits. A table of small pages fixes
 * the exact output and the cut flag, one test per row. Generated large pages are then checked for
 * counts and sizes, since their output is too long to write out. The last test covers
 * DeclaredCharset, which reads a page's encoding from its first bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/announcement_html.h"

namespace qelv {
namespace {

using Limits = AnnouncementLimits;

// One page and the exact markup expected for it. The rows use designated initializers, so a new
// field needs a default value or a place in every row, and the fields must keep their order.
struct Row {
    const char* name;
    std::string page;
    std::string html;
    // Dropped scripts or stray cells leave this false. A table refused for its nesting or for its
    // place directly inside a row sets it: of six nested tables three remain, the text of the
    // others moves into the third one's cell, and the flag is true.
    bool cut = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Row.
// Without it a failing test would print the raw bytes of the row in place of its name.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Markup as written out by hand: what the layout gets for each page.
const Row kRows[] = {
    {.name = "PlainText", .page = "网站公告", .html = "网站公告"},
    {.name = "TextStaysText",
     .page = "a &lt;b&gt; &amp; &#20013;&#x4e2d; & &nope <3 > 2",
     .html = "a &lt;b&gt; &amp; &#20013;&#x4e2d; &amp; &amp;nope &lt;3 &gt; 2"},
    {.name = "RichTextKept",
     .page = "<P ALIGN=center><B>新</B> <font color=red size=+1 face='宋体'>公告</font></P>",
     .html = "<p align=\"center\"><b>新</b> <font color=\"red\" size=\"+1\" face=\"宋体\">公告"
             "</font></p>"},
    {.name = "DocumentShellDropped",
     .page = "<!DOCTYPE html><html><head><meta charset=gbk><title>t</title>"
             "<link rel=stylesheet href=/a.css><base href=file:///></head>"
             "<body bgcolor=#FFEEDD onload=x()>hi</body></html>",
     .html = "<body bgcolor=\"#FFEEDD\">hi</body>"},
    {.name = "ScriptsStylesFormsAndFramesLeaveNothing",
     .page = "a<script>document.write('<b>x</b>')</SCRIPT>b<style>p{margin:99999px}</style>c"
             "<iframe src=//host/share>inner</iframe>d<textarea><b>t</textarea>e"
             "<form action=x><input value=v></form>f<!-- <b>comment</b> -->g",
     .html = "abcdefg"},
    {.name = "UnclosedScriptEatsTheRest", .page = "a<script>b<b>c", .html = "a"},
    {.name = "OnlyPlainAttributes",
     .page = "<a href=\"http://h/x?a=1&amp;b=2\" onclick=\"evil()\" target=_blank>l</a>"
             "<img src=\"/p.png\" width=\"40px\" height=99999 onerror=x align=left>"
             "<span style=\"color:#f00; position:fixed; background-image:url(file:///etc/passwd);"
             " font-size:900px; font-weight:bold\">s</span>",
     .html = "<a href=\"http://h/x?a=1&amp;b=2\">l</a><img src=\"/p.png\" width=\"40\" "
             "height=\"2048\"><span style=\"color: #f00; font-size: 48px; font-weight: bold;\">s"
             "</span>",
     .cut = false},
    {.name = "FontSizesBounded",
     .page = "<span style='font-size:12.5pt'>a</span><span style='font-size:300px'>b</span>"
             "<span style='font-size:large'>c</span><span style='font-size:0px'>d</span>",
     .html = "<span style=\"font-size: 12pt;\">a</span><span style=\"font-size: 48px;\">b</span>"
             "<span style=\"font-size: large;\">c</span><span>d</span>"},
    {.name = "AddressThatWouldLeaveItsAttributeDropped",
     .page = "<a href='x\"><script>'>l</a><img src=\"a\nb\">",
     .html = "<a>l</a><img>"},
    {.name = "ClosesEveryElement", .page = "<div><b><i>x", .html = "<div><b><i>x</i></b></div>"},
    {.name = "StrayClosesIgnored", .page = "</b>x</font></td></table>", .html = "x"},
    {.name = "CloseEndsWhatIsOpenWithin",
     .page = "<div><b>x</div>y",
     .html = "<div><b>x</b></div>y"},
    {.name = "ParagraphEndsTheParagraph", .page = "<p><b>a<p>b", .html = "<p><b>a</b></p><p>b</p>"},
    {.name = "ListItemEndsTheItem",
     .page = "<ul><li>a<li>b</ul>",
     .html = "<ul><li>a</li><li>b</li></ul>"},
    {.name = "TableMadeExplicit",
     .page = "<table border=1 cellpadding=900 width=120%><td colspan=3>a<td>b<tr><th>c</table>",
     .html = "<table border=\"1\" cellpadding=\"16\" width=\"100%\"><tr><td colspan=\"3\">a</td>"
             "<td>b</td></tr><tr><th>c</th></tr></table>"},
    {.name = "CellsOutsideATableLoseTheirMarkup", .page = "<tr><td>a</td></tr>b", .html = "ab"},
    {.name = "TextBetweenCellsDropped",
     .page = "<table>x<b>y</b><tr>z<td>c</td>w</tr></table>",
     .html = "<table><tr><td>c</td></tr></table>"},
    {.name = "CloseOfTheTableEndsItsCell",
     .page = "<table><tr><td><b>a</table>b",
     .html = "<table><tr><td><b>a</b></td></tr></table>b"},
    {.name = "TablesBeyondTheNestingKeepTheirText",
     .page = "<table><tr><td>1<table><tr><td>2<table><tr><td>3<table><tr><td>4"
             "<table><tr><td>5<table><tr><td>6</td></tr></table>7</td></tr></table>8"
             "</td></tr></table>9</td></tr></table>0</td></tr></table>e</td></tr></table>f",
     .html = "<table><tr><td>1<table><tr><td>2<table><tr><td>3456789</td></tr></table>0"
             "</td></tr></table>e</td></tr></table>f",
     .cut = true},
    {.name = "TableInsideARowIsNoTable",
     .page = "<table><tr><table><tr><td>x</td></tr></table><td>y</td></tr></table>",
     .html = "<table><tr><td>y</td></tr></table>",
     .cut = true},
};

class AnnouncementHtml : public testing::TestWithParam<Row> {};

// Both results are checked with EXPECT, so a wrong markup does not hide a wrong flag. A row that
// leaves out cut still asserts that nothing was reported as cut.
TEST_P(AnnouncementHtml, IsWrittenAsTheLayoutMayHaveIt) {
    const Row& row = GetParam();
    const auto result = SanitizeAnnouncementHtml(row.page);
    EXPECT_EQ(result.html, row.html);
    EXPECT_EQ(result.cut, row.cut);
}

// The row's name becomes part of the test's name, so it must be unique and hold just letters,
// digits and underscores; GoogleTest rejects others when it registers the tests.
INSTANTIATE_TEST_SUITE_P(Pages, AnnouncementHtml, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) { return row.param.name; });

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Counts occurrences, overlapping ones too, because the search resumes one byte further on. `what`
// must not be empty. A prefix such as "<td" matches cells with or without attributes but not
// "</td>", while "<b>" leaves out "<body" and "<br>".
int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Finds the deepest nesting by following the opening and closing table tags in order. It relies on
// the sanitizer closing what it opens: a missing close would make later side-by-side tables look
// nested.
int MaxNesting(const std::string& html) {
    int depth = 0;
    int deepest = 0;
    for (std::size_t at = 0; (at = html.find("table", at)) != std::string::npos; ++at) {
        // The character before the word tells a tag from plain text, and the test on `at` keeps
        // the index from going below zero. For "<table><table></table>" the depth goes 1, 2, 1 and
        // the result is 2.
        if (at > 0 && html[at - 1] == '<') deepest = std::max(deepest, ++depth);
        if (at > 1 && html[at - 1] == '/' && html[at - 2] == '<') --depth;
    }
    return deepest;
}

// Pages made to freeze a layout: each comes out within the limits, with what fits.
TEST(AnnouncementHtmlLimits, HostilePagesComeOutBounded) {
    struct Case {
        const char* name;
        std::string page;
        // Most of these pages exceed a limit, so true is the default. The two pages that say false
        // guard the other side: a page that is merely odd or long must not lose content.
        bool cut = true;
    };
    // The sizes are chosen by what they multiply to. The row-span page has just 40 cells, but each
    // covers 32 by 32 places, 40960 in all, so counting tags alone would miss it. The long list
    // has 150 rows of 3 cells, and its 450 cells must be kept whole.
    const Case cases[] = {
        {"NestedTables", Repeat("<table><tr><td>", 30) + "x"},
        {"ImplicitCellsOneInAnother", "<table>" + Repeat("</tr><td>", 30) + "x", false},
        {"WideRowsTimesManyRows",
         "<table><tr>" + Repeat("<td colspan=20480>", 200) + Repeat("<tr><td>", 5000)},
        {"LongListTableKeptWhole", "<table>" + Repeat("<tr><td>a<td>b<td>c", 150) + "</table>",
         false},
        {"RowSpansCountedInTheGrid",
         "<table>" + Repeat("<tr><td rowspan=32 colspan=32>x", 40) + "</table>"},
        {"ManyTables", Repeat("<table><tr>" + Repeat("<td>x", 30) + "</table>", 100)},
        {"ManyElements", Repeat("<b>", 20000)},
        {"ManyPictures", Repeat("<img src=a.png height=30000>", 300)},
        {"LongText", std::string(200000, 'x')},
    };
    // Every page is held to every limit, although it is built to strain one or two of them, so a
    // bound that fails on an unexpected page shows up as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = SanitizeAnnouncementHtml(c.page);
        EXPECT_EQ(result.cut, c.cut);
        EXPECT_LE(MaxNesting(result.html), Limits::kMaxTableNesting);
        EXPECT_LE(Count(result.html, "<td"), Limits::kMaxCellsInAll);
        EXPECT_LE(Count(result.html, "<img"), Limits::kMaxPictures);
        EXPECT_LE(Count(result.html, "<b>"), Limits::kMaxDepth);
        // The picture page asks for this height 300 times; the attribute has to be lowered or
        // dropped, never passed on.
        EXPECT_EQ(Count(result.html, "height=\"30000\""), 0);
        // Output can be longer than its page, since closing tags, quotes and missing rows are
        // written in: "<b>" alone becomes "<b></b>". The allowance grows with the element limit,
        // not with the page, so the growth stays bounded.
        EXPECT_LE(result.html.size(), c.page.size() + 16 * Limits::kMaxElements);
    }
}

}  // namespace
}  // namespace qelv

namespace qelv {
namespace {

TEST(DeclaredCharset, IsWhatThePageNamesAtItsStart) {
    struct CharsetRow {
        const char* name;
        std::string page;
        std::string charset;
    };
    // A byte order mark wins over the meta tag: the marked page that names gbk gives utf-8. Names
    // come back in lower case, and an empty string means none was found. The UTF-16 page passes
    // its length of 6 because its zero bytes would otherwise end the string early.
    const CharsetRow rows[] = {
        {"NothingNamed", "<html><body>\xb9\xab\xb8\xe6</body></html>", ""},
        {"MetaCharset", "<meta charset=\"UTF-8\"><p>x", "utf-8"},
        {"HttpEquiv", "<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=gb2312'>",
         "gb2312"},
        {"SpacesAroundTheSign", "<meta charset = 'big5' >", "big5"},
        {"Utf8Mark", "\xef\xbb\xbf<meta charset=gbk>", "utf-8"},
        {"Utf16Mark", std::string("\xff\xfe<\0p\0", 6), "utf-16le"},
        {"CharsetOutsideAMetaIsText", "<p>charset=utf-8</p>", ""},
        {"NamedTooLate", std::string(1100, ' ') + "<meta charset=utf-8>", ""},
        {"EmptyValue", "<meta charset=>", ""},
    };
    for (const CharsetRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DeclaredCharset(row.page), row.charset);
    }
}

}  // namespace
}  // namespace qelv
