/*
 * Checks the identity the window works out for its machine while it starts (PC id, PC type, GUID)
 * and the diagnostics box that a click on ImageSet can bring up. A test sets the fixture's probes
 * first, then calls Show, and reads the outcome from State(), probes->calls and dialogs->boxes.
 * The order matters: start-up has already used the probes when Show returns, so later changes to
 * them reach only the box, which asks them again. The last test puts the platform's real probes
 * behind the same window and can check only the form of the values.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>
#include <string>
#include <vector>

#include "core/identity.h"
#include "core/md5.h"
#include "platform/backends.h"
#include "test_window.h"

namespace {

// The form of an MD5 digest as lower-case hex. Both anchors are needed, or a longer text that
// merely holds 32 such digits would pass.
bool IsPcId(const std::string& text) {
    return QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))
        .match(QString::fromStdString(text))
        .hasMatch();
}

// Accepts 3 to 24, the range taken from the chassis, and 26 to 37 for the battery's; 25 belongs to
// neither.
bool IsMachineType(const std::string& text) {
    bool ok = false;
    const int n = QString::fromStdString(text).toInt(&ok);
    // Writing the number back refuses other spellings of it: "03" parses as 3, comes back as "3"
    // and so fails.
    return ok && std::to_string(n) == text && ((n >= 3 && n <= 24) || (n >= 26 && n <= 37));
}

class IdentityWindowTest : public WindowFixture {};

// ---- At start-up
// ---------------------------------------------------------------------------------

TEST_F(IdentityWindowTest, StartComposesPcIdAfterTheSettingsAndSetsPcTypeLast) {
    TestedWindow& w = Show();
    const std::string guid = "{00000000-0000-0000-0000-000000000001}";
    // The hashed text is rebuilt here piece by piece, so a changed order, label or semicolon gives
    // another digest. Month and day carry no leading zero, while minutes and seconds do.
    EXPECT_EQ(w.State().pcId,
              qelv::Md5Hex("guid:" + guid + ";time:2024/3/5 14:07:09;cpu:" + probes->cpu +
                           ";hd:" + probes->disk + ";net:" + probes->net + ";"));
    EXPECT_EQ(w.State().pcType, "3");
    // The full list in order: the chassis is asked only after the id's parts, and GetBatteryFlag
    // is absent because chassis 3 already settles the type.
    EXPECT_EQ(probes->calls, (std::vector<std::string>{"NewGuidText", "GetCpuId", "GetDiskId",
                                                       "GetNetId", "GetChassisType"}));
    EXPECT_TRUE(dialogs->boxes.isEmpty());
}

// One machine: what the two probes answer, and the type text that must come of it.
struct TypeRow {
    const char* name;
    int chassis;
    int batteryFlag;
    const char* pcType;
};

// The battery flag counts only when the chassis lies outside 3 to 24. Chassis 24 with flag 1 stays
// "24", while chassis 25 with flag 255 becomes "34".
const TypeRow kTypes[] = {
    {"desktop", 3, 128, "3"},
    {"highestChassis", 24, 1, "24"},
    {"noEnclosureNoBattery", 2, 128, "30"},
    {"chargingHigh", 2, 9, "36"},
    {"notebookLow", 1, 2, "26"},
    {"chassis25Unknown", 25, 255, "34"},
    {"chassis0Critical", 0, 4, "28"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TypeRow. Failures then show the row's name instead of its bytes.
void PrintTo(const TypeRow& row, std::ostream* os) { *os << row.name; }

class MachineTypeTest : public IdentityWindowTest, public testing::WithParamInterface<TypeRow> {};

TEST_P(MachineTypeTest, PcTypeFollowsChassisAndBattery) {
    // Both values must be in place before Show, which is when the type is worked out.
    probes->chassis = GetParam().chassis;
    probes->batteryFlag = GetParam().batteryFlag;
    TestedWindow& w = Show();
    EXPECT_EQ(w.State().pcType, GetParam().pcType);
    // The last probe asked tells which source decided: with a chassis from 3 to 24 the battery is
    // not asked afterwards, otherwise it is the final call.
    EXPECT_EQ(probes->calls.back(), GetParam().chassis >= 3 && GetParam().chassis <= 24
                                        ? "GetChassisType"
                                        : "GetBatteryFlag");
}

INSTANTIATE_TEST_SUITE_P(Table, MachineTypeTest, testing::ValuesIn(kTypes),
                         [](const testing::TestParamInfo<TypeRow>& p) {
                             // The name becomes part of the test's name, so each row needs a
                             // unique one made of letters and digits.
                             return std::string(p.param.name);
                         });

// The GUID is the first thing the probes are asked for, so a failure there leaves both the id and
// the type empty, and the announcement address too.
TEST_F(IdentityWindowTest, FailedGuidCreationEndsTheStartThere) {
    probes->failing = "NewGuidText";
    probes->failure = "GUID creation failed";
    TestedWindow& w = Show();
    // The box text is the failure's message with a full stop added; the "error:" in front marks
    // the kind of box.
    EXPECT_EQ(dialogs->boxes, QStringList{QStringLiteral("error:GUID creation failed.")});
    EXPECT_TRUE(w.State().pcId.empty());
    EXPECT_TRUE(w.State().pcType.empty());
    EXPECT_TRUE(w.announcementUrl().isEmpty());
    // What came before the failing step is set; the window comes up and works.
    EXPECT_EQ(w.State().checkPassUrl, "http://main.test/login/rcheckpass.php");
    EXPECT_TRUE(w.isVisible());
}

// ---- The diagnostics box
// -------------------------------------------------------------------------

struct DiagnosticsRow {
    const char* name;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    bool shows;
};

// The three keys that must all be down; further modifiers on top of them do no harm, as the Meta
// and keypad rows show.
const Qt::KeyboardModifiers kAll = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;

// Each row with two of the three keys leaves out a different one, so dropping the check of any
// single key makes one of them fail. The last two rows hold all three keys and vary the button.
const DiagnosticsRow kDiagnostics[] = {
    {"rightAllThree", Qt::RightButton, kAll, true},
    {"rightAllThreeAndMeta", Qt::RightButton, kAll | Qt::MetaModifier, true},
    {"rightAllThreeOnKeypad", Qt::RightButton, kAll | Qt::KeypadModifier, true},
    {"rightCtrlShift", Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier, false},
    {"rightCtrlAlt", Qt::RightButton, Qt::ControlModifier | Qt::AltModifier, false},
    {"rightShiftAlt", Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier, false},
    {"rightAlone", Qt::RightButton, Qt::NoModifier, false},
    {"leftAllThree", Qt::LeftButton, kAll, false},
    {"middleAllThree", Qt::MiddleButton, kAll, false},
};

void PrintTo(const DiagnosticsRow& row, std::ostream* os) { *os << row.name; }

class DiagnosticsBoxTest : public IdentityWindowTest,
                           public testing::WithParamInterface<DiagnosticsRow> {};

TEST_P(DiagnosticsBoxTest, OnlyRightButtonWithCtrlShiftAltShowsIt) {
    const DiagnosticsRow& row = GetParam();
    TestedWindow& w = Show();
    // Forgets the calls made at start-up, so that the lists compared below hold only what the
    // click caused.
    probes->calls.clear();
    // Only the press is sent here: the box must be up before the button is released.
    QTest::mousePress(w.ImageSet, row.button, row.modifiers);
    // The pressed face appears for every button, whether or not a box is shown.
    EXPECT_EQ(w.ImageSet->faceName(), QStringLiteral("imgset2"));
    if (row.shows) {
        // The id comes from the window's state, the other lines from the probes, asked anew.
        const QString expected =
            QStringLiteral("message:pcid:") + QString::fromStdString(w.State().pcId) +
            QStringLiteral("\r\nPcName:TESTPC\r\nCpu:") + QString::fromStdString(probes->cpu) +
            QStringLiteral("\r\nHd:") + QString::fromStdString(probes->disk) +
            QStringLiteral("\r\nNet:") + QString::fromStdString(probes->net);
        EXPECT_EQ(dialogs->boxes, QStringList{expected});
        // NewGuidText is missing on purpose: showing the box must not compose a new id.
        EXPECT_EQ(probes->calls,
                  (std::vector<std::string>{"GetPcName", "GetCpuId", "GetDiskId", "GetNetId"}));
    } else {
        EXPECT_TRUE(dialogs->boxes.isEmpty());
        EXPECT_TRUE(probes->calls.empty());
    }
    QTest::mouseRelease(w.ImageSet, row.button, row.modifiers);
    EXPECT_EQ(w.ImageSet->faceName(), QStringLiteral("imgset"));
}

INSTANTIATE_TEST_SUITE_P(Modifiers, DiagnosticsBoxTest, testing::ValuesIn(kDiagnostics),
                         [](const testing::TestParamInfo<DiagnosticsRow>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(IdentityWindowTest, DiagnosticsBoxShowsPcIdAsTheServerLastSetIt) {
    TestedWindow& w = Show();
    // Replaces the id made at start-up, so a box that kept or recomputed the old one would be
    // caught.
    w.EditState([&](qelv::ClientState& s) { s.pcId = "set-by-update_pcid"; });
    probes->net = "mac not found";
    // An empty answer keeps its line: the text then reads "Hd:" followed directly by the line
    // break.
    probes->disk.clear();
    QTest::mousePress(w.ImageSet, Qt::RightButton, kAll);
    QTest::mouseRelease(w.ImageSet, Qt::RightButton, kAll);
    ASSERT_EQ(dialogs->boxes.size(), 1);
    EXPECT_TRUE(
        dialogs->boxes[0].startsWith(QStringLiteral("message:pcid:set-by-update_pcid\r\n")));
    EXPECT_TRUE(dialogs->boxes[0].endsWith(QStringLiteral("\r\nHd:\r\nNet:mac not found")));
}

// ---- This machine
// ----------------------------------------------------------------------------------

TEST_F(IdentityWindowTest, RealProbesGiveAWellFormedIdentity) {
    // The real probes, with the settings folder in a temporary one.
    probes->real = qelv::CreateIdentityProbes();
    TestedWindow& w = Show();
    EXPECT_TRUE(dialogs->boxes.isEmpty()) << dialogs->boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(IsPcId(w.State().pcId)) << w.State().pcId;
    EXPECT_TRUE(IsMachineType(w.State().pcType)) << w.State().pcType;
    // Braces and upper-case digits are part of the form, since the GUID's text goes into the hash
    // as it stands.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"))
            .match(QString::fromStdString(w.State().pcGuid))
            .hasMatch())
        << w.State().pcGuid;

    QTest::mousePress(w.ImageSet, Qt::RightButton, kAll);
    QTest::mouseRelease(w.ImageSet, Qt::RightButton, kAll);
    ASSERT_EQ(dialogs->boxes.size(), 1);
    const QStringList lines = dialogs->boxes[0].split(QStringLiteral("\r\n"));
    // Has to stop the test on failure, because the lines are read by index up to 4 below.
    ASSERT_EQ(lines.size(), 5) << dialogs->boxes[0].toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("message:pcid:") + QString::fromStdString(w.State().pcId));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("PcName:")));
    // Seven groups joined by hyphens, one and then six more. A group may have fewer than eight
    // digits, so leading zeros are not required.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Cpu:[0-9A-F]{1,8}(-[0-9A-F]{1,8}){6}$"))
                    .match(lines[2])
                    .hasMatch())
        << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Hd:")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("Net:")));
    // The network line must hold some text; the disk line above may be empty.
    EXPECT_NE(lines[4], QStringLiteral("Net:"));
}

}  // namespace
