/*
 * Tests the reference login service over plain HTTP: who may control it, what it records, how its
 * pages show received text, and which password bytes it accepts. Requests are built with the
 * client's own URL builders, sent with PlainGet or PlainPost, and judged by the reply together
 * with the service's records. The tests share the service of the suite and count records exactly,
 * so each must begin with none.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>
#include <ostream>
#include <string>

#include "core/protocol.h"
#include "support/reference_service.h"
#include "support/service_suite.h"

// The reference service runs beside a real user's client in the demo: other local processes must
// neither read what it recorded nor script its replies, and its pages must not run markup they got.
namespace qelv {
namespace {

using test::PlainGet;
using test::PlainPost;

class ReferenceServiceTest : public test::ServiceSuite {
protected:
    // A complete check-pass request in which only user and password vary. The machine data matches
    // what the login requests below use.
    static CheckPassInput Input(const std::string& user, const std::string& password) {
        CheckPassInput in;
        in.checkPassUrl = service->CheckPassUrl();
        in.user = user;
        in.password = password;
        in.pcId = "0123456789ABCDEF0123456789ABCDEF";
        in.pcType = "2";
        in.ids = {"PC-1", "CPU-1", "DISK-1", "NET-1"};
        return in;
    }

    // The whole record as one text, so that a search covers each field, whatever its name.
    static std::string RecordsText() {
        return QJsonDocument(service->Requests()).toJson().toStdString();
    }
};

TEST_F(ReferenceServiceTest, ControlRequestsWithoutTheTokenAreRefused) {
    const std::string base = service->BaseUrl();
    // Leaves one record behind. Without it a reply that gave records away, or a reset that worked,
    // could not be told from a refusal.
    ASSERT_FALSE(PlainGet(service->CheckPassUrl() + "?x").empty());
    ASSERT_EQ(service->Requests().size(), 1);

    int status = 0;
    const std::string records = PlainGet(base + "/control/requests", &status);
    EXPECT_EQ(status, 403);
    EXPECT_EQ(records.find("checkpass"), std::string::npos);

    // A well-formed order for a reply of the sender's choice, so that the refusal is due to the
    // missing token and not to a bad body.
    const std::string evil = R"({"reply": "finish:open_url=http://evil.test/"})";
    for (const char* path : {"/control/push", "/control/default", "/control/reset",
                             "/control/instance", "/control/close", "/control/verify"}) {
        SCOPED_TRACE(path);
        PlainPost(base + path, evil, &status);
        EXPECT_EQ(status, 403);
    }
    EXPECT_EQ(service->Requests().size(), 1) << "the refused reset forgot nothing";

    // Neither injected reply reaches the next check-pass request, and the service still answers.
    const std::string page = PlainGet(BuildCheckPassUrl(service->CreateConfig(), Input("u", "p")));
    EXPECT_EQ(page.find("evil.test"), std::string::npos) << page;
    EXPECT_NE(page.find("finish:"), std::string::npos) << page;

    PlainGet(base + "/control/health", &status);
    EXPECT_EQ(status, 200) << "health tells nothing and stays open";
}

struct SecretRow {
    const char* name;
    std::string query;  // empty: a well-formed request built by the client's code
};

// Found by GoogleTest through the argument's namespace, so it must stay beside the type. Failure
// messages then show the row's name.
void PrintTo(const SecretRow& row, std::ostream* out) { *out << row.name; }

class RecordsHoldNoPassword : public ReferenceServiceTest,
                              public testing::WithParamInterface<SecretRow> {};

// The password must be missing from the reply page and from the records, whether the request is
// accepted or not. The searches use its beginning, "Zq7", which URL escaping leaves as it is and
// which would also reveal a partly hidden password.
TEST_P(RecordsHoldNoPassword, InAnyForm) {
    const std::string password = "Zq7-secret";
    const SecretRow& row = GetParam();
    const std::string url = row.query.empty()
                                ? BuildCheckPassUrl(service->CreateConfig(), Input("u", password))
                                : service->CheckPassUrl() + "?" + row.query;
    const std::string page = PlainGet(url);
    EXPECT_EQ(page.find("Zq7"), std::string::npos) << page;

    const QJsonArray requests = service->Requests(QStringLiteral("checkpass"));
    ASSERT_EQ(requests.size(), 1);
    const std::string text = RecordsText();
    EXPECT_EQ(text.find("Zq7"), std::string::npos) << text;
    // The same three characters written as hex bytes, "5a7137".
    EXPECT_EQ(text.find(QByteArray("Zq7").toHex().toStdString()), std::string::npos) << text;
    // Only the request built by the client's code is valid; the handwritten queries must be
    // recorded as invalid, but still recorded.
    EXPECT_EQ(requests[0].toObject().value(QStringLiteral("valid")).toBool(), row.query.empty());
}

// The handwritten queries are ones in which a password is easily overlooked. In PasswordTwice the
// first "PassWord=" is part of the user name's value, so hiding only the first match would leave
// the real one. The row names become test names and may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    CheckPass, RecordsHoldNoPassword,
    testing::Values(SecretRow{"Accepted", ""},
                    SecretRow{"OutOfOrder", "PassWord=Zq7-secret&UserName=u"},
                    SecretRow{"PasswordTwice", "UserName=PassWord=x&PassWord=Zq7-secret"},
                    SecretRow{"Unescaped",
                              "UserName=u&PassWord=Zq7!secret&PcId=0&PcName=a&cpuId=b"
                              "&hdId=c&netId=d&Ver=2.62&PcType=2&Sign=0"}),
    [](const testing::TestParamInfo<SecretRow>& row) { return std::string(row.param.name); });

TEST_F(ReferenceServiceTest, LoginPagesShowReceivedTextAsText) {
    // A query that is no login query comes back in the problem list.
    const QByteArray bad =
        QByteArray("<script>alert(1)</script>")
            .toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals);
    const std::string failed =
        PlainGet(service->BaseUrl() + "/login/rlogins.php?" + bad.toStdString());
    EXPECT_EQ(failed.find("<script>"), std::string::npos) << failed;
    // The missing tag alone would also fit an empty page. This shows that the text is displayed,
    // in escaped form.
    EXPECT_NE(failed.find("&lt;script&gt;"), std::string::npos) << failed;

    // A valid login greets the user by name.
    const std::string user = "<b>x</b>";
    ASSERT_NE(
        PlainGet(BuildCheckPassUrl(service->CreateConfig(), Input(user, "pw"))).find("finish:"),
        std::string::npos);
    LoginInput in;
    in.user = user;
    in.password = "pw";
    in.serverTime = "1700000000";
    in.pcId = "0123456789ABCDEF0123456789ABCDEF";
    in.pcType = "2";
    in.ids = {"PC-1", "CPU-1", "DISK-1", "NET-1"};
    const std::string welcome = PlainGet(
        BuildLoginUrl(service->CreateConfig(), service->BaseUrl() + "/login/rlogins.php", in));
    const QJsonArray logins = service->Requests(QStringLiteral("login"));
    // The failed attempt above was recorded too, so the valid login is the second entry.
    ASSERT_EQ(logins.size(), 2);
    // Stops here if the login was refused, since the page would then not be the greeting that is
    // checked next.
    ASSERT_TRUE(logins[1].toObject().value(QStringLiteral("valid")).toBool())
        << QJsonDocument(logins[1].toObject()).toJson().toStdString();
    EXPECT_EQ(welcome.find("<b>x</b>"), std::string::npos) << welcome;
    EXPECT_NE(welcome.find("&lt;b&gt;x&lt;/b&gt;"), std::string::npos) << welcome;
}

// Characters that code page 936 holds beyond Python's "gbk" table: the service takes the bytes our
// converter sends (the window's GBK test checks them), as a Windows client sends the same bytes.
struct Cp936Row {
    const char* name;
    // Raw code page 936 bytes, not UTF-8, as the URL builders take them.
    std::string bytes;
};

void PrintTo(const Cp936Row& row, std::ostream* os) { *os << row.name; }

class Cp936Password : public ReferenceServiceTest, public testing::WithParamInterface<Cp936Row> {};

// The same password goes through both steps, the check and the login, since each request carries
// it in its own form and the service has to decode and verify both.
TEST_P(Cp936Password, LogsIn) {
    const Cp936Row& row = GetParam();
    const std::string& password = row.bytes;

    const std::string page =
        PlainGet(BuildCheckPassUrl(service->CreateConfig(), Input("zhang", password)));
    EXPECT_NE(page.find("finish:"), std::string::npos) << page;
    const QJsonArray checks = service->Requests(QStringLiteral("checkpass"));
    // Asserted before the entry is read, and exact because each row is a test of its own.
    ASSERT_EQ(checks.size(), 1);
    EXPECT_TRUE(checks[0].toObject().value(QStringLiteral("valid")).toBool())
        << QJsonDocument(checks[0].toObject()).toJson().toStdString();

    LoginInput in;
    in.user = "zhang";
    in.password = password;
    in.serverTime = "1700000000";
    in.pcId = "0123456789ABCDEF0123456789ABCDEF";
    in.pcType = "2";
    in.ids = {"PC-1", "CPU-1", "DISK-1", "NET-1"};
    PlainGet(BuildLoginUrl(service->CreateConfig(), service->BaseUrl() + "/login/rlogins.php", in));
    const QJsonArray logins = service->Requests(QStringLiteral("login"));
    ASSERT_EQ(logins.size(), 1);
    EXPECT_TRUE(logins[0].toObject().value(QStringLiteral("valid")).toBool())
        << QJsonDocument(logins[0].toObject()).toJson().toStdString();
}

// The euro sign is the single byte 80, the second row is a two-byte code from the user-defined
// area, and FF is the highest single byte. The common character D5 C5 is in both tables and serves
// as the comparison case.
INSTANTIATE_TEST_SUITE_P(
    Characters, Cp936Password,
    testing::Values(Cp936Row{"Euro", "pw\x80"}, Cp936Row{"UserDefinedArea", "pw\xAA\xA1"},
                    Cp936Row{"LastSingleByte", "pw\xFF"}, Cp936Row{"CommonHanzi", "pw\xD5\xC5"}),
    [](const testing::TestParamInfo<Cp936Row>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace qelv
