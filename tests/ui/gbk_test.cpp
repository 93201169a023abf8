/*
 * Checks the conversions between the window's UTF-16 texts and GBK bytes in both directions.
 * Tables cover the fixed messages, broken input and the characters peculiar to code page 936, and
 * a sweep compares the results with Qt's own converter where it has one. The last test swaps the
 * process's text codec for ones that cannot convert, so it has to install a working one again
 * before it ends.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <memory>
#include <string>

#include "core/browsers.h"
#include "core/client_state.h"
#include "core/config.h"
#include "core/latency.h"
#include "core/login_messages.h"
#include "core/stations.h"
#include "platform/backends.h"
#include "ui/gbk.h"

namespace qelv {
namespace {

// Takes the station names from the same built-in configuration through FillStations, so the table
// below checks the real bytes and not copies of them.
ClientState StationsState() {
    ClientState state;
    FillStations(state, BuiltInConfig());
    return state;
}

// Every fixed text held as GBK bytes, against the Chinese it must show: a changed byte fails here.
TEST(GbkTexts, ShowTheirChinese) {
    struct Row {
        const char* name;
        std::string gbk;
        QString shown;
    };
    // The rows pick stations by index, so they also pin the order FillStations gives them: main,
    // telecom, netcom, tietong.
    const ClientState stations = StationsState();
    const Row rows[] = {
        {"fill in", std::string(kFillInMessage), QStringLiteral("请填写用户名及密码")},
        {"no check-pass URL", std::string(kNoCheckPassUrlMessage),
         QStringLiteral("验证地址参数读取失败！")},
        {"network error", std::string(kNetworkErrorMessage),
         QStringLiteral("验证用户发生网络连接错误,请重试或联系管理员!")},
        {"unsendable credentials", std::string(kUnsendableCredentialsMessage),
         QStringLiteral("用户名或密码含有无法发送的字符，请修改后再试")},
        {"refused URL", std::string(kRefusedUrlMessage),
         QStringLiteral("只能打开 http 或 https 网址，已拒绝：")},
        {"IE open error", std::string(kIeOpenErrorMessage),
         QStringLiteral("IE打开出错，请选择其它浏览器！")},
        {"choose other browser", std::string(kChooseOtherBrowser),
         QStringLiteral("选择其它浏览器")},
        {"missing browser", MissingBrowserMessage("/opt/b"),
         QStringLiteral("浏览器/opt/b不存在，系统自动删除!")},
        {"cannot clear", CannotClearMessage("Internet Explorer"),
         QStringLiteral("不能清除Internet Explorer!")},
        {"line break in path", LineBreakPathMessage(),
         QStringLiteral("浏览器路径中不能有换行符，未添加!")},
        {"script as browser", ScriptPathMessage(),
         QStringLiteral("浏览器不能是批处理或脚本文件，未添加!")},
        {"script not started", ScriptNotOpenedMessage(),
         QStringLiteral("浏览器不能是批处理或脚本文件，未打开网页!")},
        {"main station", stations.stations[0].name, QStringLiteral("主站")},
        {"telecom station", stations.stations[1].name, QStringLiteral("电信")},
        {"netcom station", stations.stations[2].name, QStringLiteral("网通")},
        {"tietong station", stations.stations[3].name, QStringLiteral("铁通")},
        {"station heading", PingHeadingRow().station, QStringLiteral("主站名称")},
        {"delay heading", PingHeadingRow().delay, QStringLiteral(" 网络延时")},
        {"probing", PingProbingRows(stations).at(1).delay, QStringLiteral(" 测速中...")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FromGbk(row.gbk), row.shown);
    }
}

TEST(FromGbk, EveryInvalidSequenceShowsAReplacementCharacter) {
    struct Row {
        const char* name;
        std::string bytes;
        QString shown;
    };
    // A lead byte without a valid trail byte costs one replacement character and must not swallow
    // what follows: in 81 20 7A the blank is no trail byte, so the blank and the "z" both survive.
    // 80 is no lead byte here but a whole character.
    const Row rows[] = {
        {"valid", "a\xD5\xC5", QStringLiteral("a张")},
        {"lone lead byte at the end", "ab\x81", QStringLiteral("ab\uFFFD")},
        {"lead byte before a blank", "a\x81 z", QStringLiteral("a\uFFFD z")},
        {"two broken sequences", "\x81 \x81", QStringLiteral("\uFFFD \uFFFD")},
        {"only a lead byte", "\xFE", QStringLiteral("\uFFFD")},
        {"euro sign of code page 936", "\x80", QStringLiteral("€")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FromGbk(row.bytes), row.shown);
    }
}

// What a Windows client sends for characters beyond the common table: code page 936's bytes.
TEST(ToGbk, CodePage936BeyondTheCommonTable) {
    struct Row {
        const char* name;
        QString text;
        std::string bytes;
    };
    // The first three have bytes of different lengths: the euro and U+F8F5 take one byte each, 80
    // and FF, while U+E000 takes the pair AA A1.
    const Row rows[] = {
        {"euro", QStringLiteral("pw€"), "pw\x80"},
        {"user-defined area", QStringLiteral("pw\uE000"), "pw\xAA\xA1"},
        {"last single byte", QStringLiteral("pw\uF8F5"), "pw\xFF"},
        {"common hanzi", QStringLiteral("pw张"), "pw\xD5\xC5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // ToGbk may return no value, which equals no string, so a character it cannot convert
        // fails the row as well.
        EXPECT_EQ(ToGbk(row.text), row.bytes);
    }
}

// Debian's Qt converted the window's texts itself (ICU's code page 936) before they went through
// the port: every character of the first plane and every sequence of up to two bytes still comes
// out as it did.
TEST(GbkBridges, ShowWhatQtsOwnConverterShowed) {
    if (!QStringEncoder("GBK").isValid() || !QStringDecoder("GBK").isValid())
        GTEST_SKIP() << "this Qt has no GBK converter of its own to compare with";
    // A character Qt cannot encode becomes an empty optional, so the sweep also demands that ToGbk
    // refuses exactly the same characters.
    const auto qtBytes = [](const QString& text) -> std::optional<std::string> {
        QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
        const QByteArray bytes = encoder.encode(text);
        if (encoder.hasError()) return std::nullopt;
        return bytes.toStdString();
    };
    // The counter is an int because a 16-bit one would wrap from 0xFFFF to 0 and never end the
    // loop.
    for (int c = 0; c <= 0xFFFF; ++c) {
        // Surrogates are halves of a pair and no characters by themselves.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const QString text(QChar(static_cast<char16_t>(c)));
        // ASSERT ends the sweep at the first difference; a broken converter could otherwise report
        // up to 63488 failures.
        ASSERT_EQ(ToGbk(text), qtBytes(text)) << "U+" << std::hex << c;
    }
    // Behind a blank, which is never a trail byte: Qt's decoder drops a lead byte left
    // unfinished at the end.
    const auto qtText = [](const std::string& bytes) {
        QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
        return QString(decoder.decode(QByteArray::fromStdString(bytes + ' ')));
    };
    for (int first = 0; first <= 0xFF; ++first) {
        // -1 stands for no second byte, so every first byte is tried alone and then with each of
        // the 256 possible followers.
        for (int second = -1; second <= 0xFF; ++second) {
            std::string bytes(1, static_cast<char>(first));
            if (second >= 0) bytes.push_back(static_cast<char>(second));
            // The blank is added here because qtText adds its own; both decoders must see the same
            // bytes.
            ASSERT_EQ(FromGbk(bytes + ' '), qtText(bytes)) << std::hex << first << " " << second;
        }
    }
}

TEST(GbkAvailable, TheSystemConvertsGbk) { EXPECT_TRUE(GbkAvailable()); }

// The start refuses to go on without it.
TEST(GbkAvailable, NotWithoutAPortThatConvertsGbk) {
    // A codec that is present but useless: it encodes nothing and decodes each byte to a
    // replacement character, so a check for a null pointer alone would not notice it.
    class NoGbk : public TextCodec {
    public:
        std::optional<std::string> GbkFromUtf16(std::u16string_view) const override {
            return std::nullopt;
        }
        std::u16string Utf16FromGbk(std::string_view bytes) const override {
            return std::u16string(bytes.size(), u'\uFFFD');
        }
    };
    struct Row {
        const char* name;
        std::shared_ptr<const TextCodec> codec;
    };
    const Row rows[] = {{"no port", nullptr}, {"a port without GBK", std::make_shared<NoGbk>()}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // This replaces the codec GbkAvailable consults, and the change outlasts the loop.
        UseTextCodec(row.codec);
        EXPECT_FALSE(GbkAvailable());
    }
    // Later tests in this process need a working codec again. The loop uses EXPECT, not ASSERT, so
    // a failed row still reaches this line.
    UseTextCodec(CreateTextCodec());
}

}  // namespace
}  // namespace qelv
