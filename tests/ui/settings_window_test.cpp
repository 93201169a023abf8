/*
 * Drives the real settings window through starts and closes and checks what its controls, its
 * state and the ini file hold afterwards. The fixture keeps a settings folder, a scratch folder
 * and one recorder of dialog boxes across windows; a test prepares files and fakes first, then
 * shows the window, which loads at its start and saves when it closes. Restart joins the two
 * halves, so a value seen after it has been through the file. The tables of rows cover loading,
 * damaged values, folders outside GBK and the check of the stored browser. Failed saves are
 * provoked with plain files standing where folders should be, and the recorded boxes are compared
 * word for word.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "core/PublicFunc.h"
#include "core/browsers.h"
#include "platform/backends.h"
#include "test_window.h"
#include "ui/settings_errors.h"

namespace {

// These two entries head every expected list, as entries 0 and 1. The first added browser
// therefore has index 2, and the stored "selected" value counts the same way.
const QString kIe = QStringLiteral("Internet Explorer");
const QString kChooseOther = QStringLiteral("选择其它浏览器");
// The pattern is the system's own: any file on Linux, programs on Windows.
const QString kDialog = QStringLiteral("open:|网页浏览器 (%1)")
                            .arg(QString::fromLatin1(qelv::CreateBrowserFiles()->DialogPattern()));

// The prefix is the one RecordingDialogs puts before a ShowMessage text, so the result compares
// directly with an element of dialogs->boxes.
QString Missing(const QString& path) {
    return QStringLiteral("message:浏览器") + path + QStringLiteral("不存在，系统自动删除!");
}

// A window on the test's own settings folder, restarted as often as a test needs; the browser
// files it checks are real files in a scratch folder.
class SettingsWindowTest : public WindowFixture {
protected:
    // The checks of browser paths go to the real file system from here on. A test that wants a
    // path to pass must create the file, and one that wants it to fail must leave it out or make a
    // folder of that name.
    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        browserFiles->real = qelv::CreateBrowserFiles();
    }

    // Closes the window the way the close button does and starts a new one.
    TestedWindow& Restart() {
        // Closing is what saves, so it comes before the old window is destroyed and before the new
        // one loads. Every reference taken from an earlier Show or Restart dangles after the
        // reset; a test that needs an old value must copy it first.
        window->close();
        EXPECT_FALSE(window->isVisible());
        window.reset();
        return Show();
    }

    // Worked out anew on each call, so it follows a test that points settingsFolder somewhere
    // else.
    QString SettingsPath() const {
        return DisplayPath(settingsFolder) + QStringLiteral("/Qelv_shoes_login.ini");
    }

    // Must run before Show, since the window reads the file at its start. The bytes go in
    // unchanged, so a row decides its own line ends and encoding. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void WriteSettings(const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(DisplayPath(settingsFolder)));
        QFile file(SettingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A file that cannot be opened reads as empty. A check that something is absent would then
    // pass for the wrong reason, so pair it with a check that something is present.
    QByteArray ReadSettings() const {
        QFile file(SettingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // An existing file standing in for a browser executable.
    QString CreateBrowser(const QString& name) {
        // The scratch folder makes the path absolute and unique to the test. EXPECT is used
        // because ASSERT returns without a value and cannot stand in a function that returns one.
        const QString path = scratch.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        return path;
    }

    // The user picks an entry of the browser list.
    static void Pick(TestedWindow& w, int index) {
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex. The
        // signal is therefore sent by hand, after the index has changed, as in a real choice.
        w.ComboBox1->setCurrentIndex(index);
        emit w.ComboBox1->activated(index);
    }

    // Adds a browser through entry 1 and the file dialog.
    void AddBrowser(TestedWindow& w, const QString& path) {
        // The answer must be in place before Pick, because the dialog is asked while the signal is
        // being handled. It is emptied afterwards so that a later plain Pick(w, 1) acts as a
        // cancelled dialog.
        dialogs->openAnswer = path;
        Pick(w, 1);
        dialogs->openAnswer.clear();
    }

    // The texts in list order, so that a comparison covers the order and duplicates as well as the
    // contents.
    static QStringList Entries(const TestedWindow& w) {
        QStringList entries;
        for (int i = 0; i < w.ComboBox1->count(); ++i) entries << w.ComboBox1->itemText(i);
        return entries;
    }

    // Belongs to the fixture and not to a window, so the browser files and keys in it outlast
    // every Restart within a test and are deleted with the fixture.
    QTemporaryDir scratch;
};

// ---- What survives a restart -----------------------------------------------------------------

TEST_F(SettingsWindowTest, EverythingTheUserChoseSurvivesARestart) {
    // A real password store with its key in the scratch folder. The checks at the end of the test
    // look for the protected form in the file, and the second window must find the same key to
    // read it back.
    passwords = qelv::CreatePasswordStore(
        std::filesystem::path(scratch.filePath(QStringLiteral("keys")).toStdString()));
    // The second name holds a blank, so the test also shows that a path with a blank inside comes
    // back whole.
    const QString first = CreateBrowser(QStringLiteral("first-browser"));
    const QString second = CreateBrowser(QStringLiteral("second browser"));
    // Mixes ASCII punctuation, an inner blank and Chinese letters. The GBK and UTF-8 bytes differ
    // for it, which is why both are searched for in the file below.
    const QString password = QStringLiteral("p@ss 密码");

    TestedWindow& w = Show();
    // No file yet: everything at its default, and the first-run identity made now.
    EXPECT_EQ(w.edUser->text(), QString());
    EXPECT_EQ(w.edPass->text(), QString());
    EXPECT_FALSE(w.cbSavePass->isChecked());
    EXPECT_FALSE(w.cbSaveSet->isChecked());
    EXPECT_TRUE(w.RadioButton0->isChecked());
    EXPECT_EQ(Entries(w), (QStringList{kIe, kChooseOther}));
    EXPECT_EQ(w.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(w.State().browser, "Internet Explorer");
    EXPECT_EQ(w.State().pcGuid, "{00000000-0000-0000-0000-000000000001}");
    EXPECT_EQ(w.State().pcTime, "2024/3/5 14:07:09");
    // A copy, because the window that owns the state is gone after Restart.
    const std::string pcId = w.State().pcId;
    EXPECT_EQ(pcId.size(), 32u);

    // The blank at the end is deliberate: the file must hold it, while the restarted window must
    // show the name without it.
    w.edUser->setText(QStringLiteral("张三 "));
    w.edPass->setText(password);
    w.cbSavePass->setChecked(true);
    w.cbSaveSet->setChecked(true);
    QTest::mouseClick(w.ImageSet, Qt::LeftButton);
    QTest::mouseClick(w.RadioButton2, Qt::LeftButton);
    AddBrowser(w, first);
    AddBrowser(w, second);
    // The two additions took indexes 2 and 3 and left 3 selected. Going back to 2 makes the stored
    // selection differ from the last added entry, so a load that simply took the last one would
    // fail.
    Pick(w, 2);
    EXPECT_EQ(w.State().browserIndex, 2);
    // The list is not empty at this point, since each addition recorded an "open:" box. Only the
    // entries with the error prefix count.
    ASSERT_TRUE(dialogs->boxes.filter(QStringLiteral("error:")).isEmpty())
        << dialogs->boxes.join(QLatin1Char('\n')).toStdString();

    // A new start somewhere else in time makes a new GUID and time, which the stored ones beat.
    auto later = std::make_shared<FixedClock>();
    // tm_year counts from 1900, so 125 is 2025, while the first start took place in 2024. If the
    // second window used its own clock, the pcTime check below would see the other year.
    later->now.tm_year = 125;
    services.clock = later;
    TestedWindow& again = Restart();
    EXPECT_TRUE(dialogs->boxes.filter(QStringLiteral("error:")).isEmpty())
        << dialogs->boxes.join(QLatin1Char('\n')).toStdString();
    // Written untrimmed, but a profile read drops the blanks around a value.
    EXPECT_EQ(again.edUser->text(), QStringLiteral("张三"));
    EXPECT_EQ(again.edPass->text(), password);
    EXPECT_TRUE(again.cbSavePass->isChecked());
    EXPECT_TRUE(again.cbSaveSet->isChecked());
    EXPECT_TRUE(again.RadioButton2->isChecked());
    EXPECT_EQ(again.State().siteIndex, 2);
    EXPECT_EQ(Entries(again), (QStringList{kIe, kChooseOther, first, second}));
    EXPECT_EQ(again.ComboBox1->currentIndex(), 2);
    EXPECT_EQ(again.State().browserIndex, 2);
    EXPECT_EQ(again.State().browser, first.toStdString());
    EXPECT_EQ(again.State().pcGuid, "{00000000-0000-0000-0000-000000000001}");
    EXPECT_EQ(again.State().pcTime, "2024/3/5 14:07:09");
    EXPECT_EQ(again.State().pcId, pcId);
    // Two starts, two GUIDs made: the second one was created and then gave way to the stored one,
    // which the pcGuid check above confirms.
    EXPECT_EQ(probes->guids, 2) << "a GUID is made at every start";

    // The password is in the file only in protected form.
    const QByteArray file = ReadSettings();
    // value() throws if GBK cannot hold the text, so the password must stay within GBK for this
    // test to work.
    const QByteArray gbkPassword = QByteArray::fromStdString(qelv::ToGbk(password).value());
    EXPECT_FALSE(file.contains(gbkPassword));
    EXPECT_FALSE(file.contains(password.toUtf8()));
    EXPECT_FALSE(
        file.contains(QByteArray::fromStdString(qelv::Base64Encode(gbkPassword.toStdString()))));
    // Shows that the key is there and has a value. Without this pair, the three checks above would
    // also pass on an empty or missing file.
    EXPECT_TRUE(file.contains("password="));
    EXPECT_FALSE(file.contains("password=\r\n"));
    // GBK user name, untrimmed.
    EXPECT_TRUE(file.contains("user=\xD5\xC5\xC8\xFD \r\n"));
}

// Takes three starts: the first window stores everything, the second shows that it was stored and
// then unticks the boxes, and the third shows what is left.
TEST_F(SettingsWindowTest, UntickedBoxesForgetPasswordStationAndSelection) {
    const QString browser = CreateBrowser(QStringLiteral("browser"));
    TestedWindow& w = Show();
    w.edUser->setText(QStringLiteral("li"));
    w.edPass->setText(QStringLiteral("secret"));
    w.cbSavePass->setChecked(true);
    w.cbSaveSet->setChecked(true);
    w.RadioButton3->setChecked(true);
    AddBrowser(w, browser);

    TestedWindow& second = Restart();
    // Proves that the password had been saved, so its absence in the third window comes from the
    // unticked box and not from a save that never worked.
    EXPECT_EQ(second.edPass->text(), QStringLiteral("secret"));
    second.cbSavePass->setChecked(false);
    second.cbSaveSet->setChecked(false);

    TestedWindow& third = Restart();
    EXPECT_EQ(third.edUser->text(), QStringLiteral("li"));
    EXPECT_EQ(third.edPass->text(), QString());
    EXPECT_FALSE(third.cbSavePass->isChecked());
    EXPECT_FALSE(third.cbSaveSet->isChecked());
    EXPECT_TRUE(third.RadioButton0->isChecked());
    // The list is kept either way; only the selection depends on the box.
    EXPECT_EQ(Entries(third), (QStringList{kIe, kChooseOther, browser}));
    EXPECT_EQ(third.ComboBox1->currentIndex(), 0);
    // Unticking overwrites the old values instead of leaving them in the file: the password key
    // becomes empty, and website=-1 is the value with which the third window came up unticked and
    // on station 0.
    const QByteArray file = ReadSettings();
    EXPECT_TRUE(file.contains("password=\r\n"));
    EXPECT_TRUE(file.contains("website=-1\r\n"));
    EXPECT_TRUE(file.contains("selected=0\r\n"));
}

// ---- What the controls show after the load ----------------------------------------------------

struct LoadRow {
    // Also becomes the last part of the GoogleTest name, so it may hold only ASCII letters, digits
    // and underscores and must be unique in its table.
    const char* name;
    const char* file;  // "%1" stands for an existing browser, "%2" for a second one
    const char* user;
    const char* password;
    bool savePass;
    bool saveSet;
    // Index into the array of radio buttons in the test, and at the same time the expected
    // siteIndex.
    int radio;
    int entries;  // added paths in the list
    // Index in the whole list, fixed entries included: 3 means the second added path.
    int selected;
    const char* pcGuid;  // nullptr: the new GUID
};

// The website rows show that 3 and 4 select their station and tick the box, an empty or
// non-numeric value ticks it with station 0, and 5 is out of range and leaves it unticked. With
// two paths the valid path indexes are 2 and 3: selected=3 is kept, while 4 lies past the end and
// 1 is the entry that opens the dialog, so both fall back to 0. The row with "Type0" shows that
// the case of a key does not matter. An empty pcid stays empty, whereas a missing one gets the new
// GUID.
const LoadRow kLoads[] = {
    {"noFile", "", "", "", false, false, 0, 0, 0, nullptr},
    {"website3", "[setup]\r\nuser=wang\r\nwebsite=3\r\n", "wang", "", false, true, 3, 0, 0,
     nullptr},
    {"website5", "[setup]\r\nwebsite=5\r\n", "", "", false, false, 0, 0, 0, nullptr},
    {"websiteEmpty", "[setup]\r\nwebsite=\r\n", "", "", false, true, 0, 0, 0, nullptr},
    {"websiteNoNumber", "[setup]\r\nwebsite=abc\r\n", "", "", false, true, 0, 0, 0, nullptr},
    {"hiddenStation", "[setup]\r\nwebsite=4\r\n", "", "", false, true, 4, 0, 0, nullptr},
    {"plainBase64Password", "[setup]\r\npassword=c2VjcmV0\r\n", "", "secret", true, false, 0, 0, 0,
     nullptr},
    {"selectedSecondPath", "[NavigateType]\r\ncount=2\r\nType0=%1\r\nType1=%2\r\nselected=3\r\n",
     "", "", false, false, 0, 2, 3, nullptr},
    {"selectedPastTheEnd", "[NavigateType]\r\ncount=2\r\ntype0=%1\r\ntype1=%2\r\nselected=4\r\n",
     "", "", false, false, 0, 2, 0, nullptr},
    {"selectedCommandEntry", "[NavigateType]\r\ncount=2\r\ntype0=%1\r\ntype1=%2\r\nselected=1\r\n",
     "", "", false, false, 0, 2, 0, nullptr},
    {"emptyPcid", "[setup]\r\npcid=\r\ntime=MjAyMC8xLzE=\r\n", "", "", false, false, 0, 0, 0, ""},
};

void PrintTo(const LoadRow& row, std::ostream* os) { *os << row.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from the fixture.
class LoadedControlsTest : public SettingsWindowTest,
                           public testing::WithParamInterface<LoadRow> {};

TEST_P(LoadedControlsTest, ShowWhatTheFileHolds) {
    const LoadRow& row = GetParam();
    const QString first = CreateBrowser(QStringLiteral("one"));
    const QString second = CreateBrowser(QStringLiteral("two"));
    // The row with an empty text writes no file at all, which is the first-run case and not the
    // same as an empty file.
    if (row.file[0]) WriteSettings(QString::fromUtf8(row.file).arg(first, second).toUtf8());

    TestedWindow& w = Show();
    EXPECT_TRUE(dialogs->boxes.isEmpty()) << dialogs->boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w.edUser->text(), QString::fromUtf8(row.user));
    EXPECT_EQ(w.edPass->text(), QString::fromUtf8(row.password));
    EXPECT_EQ(w.cbSavePass->isChecked(), row.savePass);
    EXPECT_EQ(w.cbSaveSet->isChecked(), row.saveSet);
    // The order must match the station numbers, because row.radio serves as the index.
    const QRadioButton* radios[] = {w.RadioButton0, w.RadioButton1, w.RadioButton2, w.RadioButton3,
                                    w.RadioButton4};
    EXPECT_TRUE(radios[row.radio]->isChecked());
    EXPECT_EQ(w.State().siteIndex, row.radio);
    QStringList entries{kIe, kChooseOther};
    if (row.entries > 0) entries << first;
    if (row.entries > 1) entries << second;
    EXPECT_EQ(Entries(w), entries);
    EXPECT_EQ(w.ComboBox1->currentIndex(), row.selected);
    EXPECT_EQ(w.State().browserIndex, row.selected);
    // The browser in the state must be the text of the selected entry, so the index and the name
    // cannot drift apart unnoticed.
    EXPECT_EQ(QString::fromStdString(w.State().browser), entries[row.selected]);
    // The null pointer has to be sorted out before a std::string is made from it. An empty string
    // in the row is a real expectation: the stored empty value was kept.
    EXPECT_EQ(w.State().pcGuid,
              row.pcGuid ? std::string(row.pcGuid) : "{00000000-0000-0000-0000-000000000001}");
    // The same for every row: whatever the file holds, the start still gets as far as setting
    // these.
    EXPECT_EQ(w.State().checkPassUrl, "http://main.test/login/rcheckpass.php");
    EXPECT_EQ(w.State().pcType, "3");
}

INSTANTIATE_TEST_SUITE_P(Files, LoadedControlsTest, testing::ValuesIn(kLoads),
                         [](const testing::TestParamInfo<LoadRow>& p) {
                             return std::string(p.param.name);
                         });

// ---- Damaged stored values ----------------------------------------------------------------------

struct DamageRow {
    // Each row damages one key and keeps the others sound, so the expected values show which one
    // fell back: with pcid damaged, the GUID is the new one but the stored time 2020/1/1 stays.
    const char* name;
    const char* file;
    const char* key;
    const char* pcGuid;
    // The rows without a usable time expect that of the test's clock, 2024/3/5 14:07:09.
    const char* pcTime;
};

// Valid: pcid "{G}" and time "2020/1/1"; "!!" is no Base64.
const DamageRow kDamages[] = {
    {"password", "[setup]\r\nuser=zhao\r\npassword=!!\r\nwebsite=2\r\npcid=e0d9\r\n", "password",
     "{G}", "2024/3/5 14:07:09"},
    {"pcid", "[setup]\r\nuser=zhao\r\nwebsite=2\r\npcid=!!\r\ntime=MjAyMC8xLzE=\r\n", "pcid",
     "{00000000-0000-0000-0000-000000000001}", "2020/1/1"},
    {"time", "[setup]\r\nuser=zhao\r\nwebsite=2\r\npcid=e0d9\r\ntime=!!\r\n", "time", "{G}",
     "2024/3/5 14:07:09"},
};

void PrintTo(const DamageRow& row, std::ostream* os) { *os << row.name; }

class DamagedValueTest : public SettingsWindowTest,
                         public testing::WithParamInterface<DamageRow> {};

TEST_P(DamagedValueTest, NamesTheKeyUsesTheDefaultAndTheStartGoesOn) {
    const DamageRow& row = GetParam();
    WriteSettings(row.file);
    TestedWindow& w = Show();

    // ASSERT, because the lines below index into the list. The count also shows that one damaged
    // value gives one box and the sound ones give none.
    ASSERT_EQ(dialogs->boxes.size(), 1);
    EXPECT_TRUE(dialogs->boxes[0].startsWith(QStringLiteral("error:")));
    // One sentence with its own stop, and nothing behind it.
    EXPECT_EQ(dialogs->boxes[0],
              QStringLiteral("error:设置文件中\"%1\"的值已损坏（Coding table entry not found.），"
                             "已使用默认值。")
                  .arg(QString::fromUtf8(row.key)));
    // The values around the damaged one are loaded.
    EXPECT_EQ(w.edUser->text(), QStringLiteral("zhao"));
    EXPECT_TRUE(w.RadioButton2->isChecked());
    // Holds for every row: two have no password key, and in the third the damaged password counts
    // as none, which also leaves its box unticked.
    EXPECT_EQ(w.edPass->text(), QString());
    EXPECT_FALSE(w.cbSavePass->isChecked());
    EXPECT_EQ(w.State().pcGuid, row.pcGuid);
    EXPECT_EQ(w.State().pcTime, row.pcTime);
    // Every later step of the start ran.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))
                    .match(QString::fromStdString(w.State().pcId))
                    .hasMatch());
    EXPECT_FALSE(w.announcementUrl().isEmpty());
    EXPECT_EQ(w.State().pcType, "3");

    // The next close writes sound values back.
    TestedWindow& again = Restart();
    // The recorder keeps its entries across windows, so a count that is still 1 means that the
    // second start had nothing to complain about.
    EXPECT_EQ(dialogs->boxes.size(), 1);
    // For the row with the damaged pcid this is the replacement from the first start. A start
    // makes a new GUID each time, so equality shows that the replacement was saved and read back.
    EXPECT_EQ(again.State().pcGuid, row.pcGuid);
    EXPECT_EQ(again.State().pcTime, row.pcTime);
}

INSTANTIATE_TEST_SUITE_P(Keys, DamagedValueTest, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<DamageRow>& p) {
                             return std::string(p.param.name);
                         });

// ---- A password key that cannot be used -------------------------------------------------------

// The key's folder lies in a home folder named in Chinese; the box names it as the file system
// does. Only the Linux store keeps its key in a folder; Windows keeps it to the system.
#ifndef Q_OS_WIN
TEST_F(SettingsWindowTest, RefusedKeyFolderIsNamedInItsOwnLetters) {
    const QString keys = scratch.filePath(QStringLiteral("张三/keys"));
    ASSERT_TRUE(QDir().mkpath(keys));
    // Others may read and enter the folder, which makes it no longer private to the user. The
    // folder has to exist beforehand with these rights, since the refusal concerns a folder that
    // is found and not one that is made.
    ASSERT_TRUE(QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::ExeOther));
    passwords = qelv::CreatePasswordStore(NativePath(keys));
    TestedWindow& w = Show();
    w.edPass->setText(QStringLiteral("pw"));
    w.cbSavePass->setChecked(true);
    // The password is protected during the save, so the refusal appears at the close and not when
    // the box is ticked.
    w.close();
    EXPECT_EQ(dialogs->boxes,
              QStringList{QStringLiteral("error:无法记住密码：密码密钥文件夹 ") + keys +
                          QStringLiteral(" 不是本用户的私有文件夹，已拒绝使用。")});
}
#endif

// Needs no window: the function is called directly, which also reaches problems that are hard to
// bring about through the controls.
TEST(SettingsErrorText, WordsEveryProblem) {
    struct Row {
        const char* name;
        qelv::SettingsError error;
        QString text;
    };
    // The parameter is taken by value with its own type, so the exception_ptr holds the concrete
    // exception. Passed through a base class reference, it would be sliced and lose the details
    // that the wording depends on.
    const auto cause = [](auto exception) { return std::make_exception_ptr(exception); };
    // The three PasswordNotProtected rows share the first half of the sentence and differ only in
    // what the cause supplies; an exception of another type gives its what() text. A line break
    // has no cause, hence the null pointer.
    const Row rows[] = {
        {"damaged",
         {"pcid", qelv::SettingsProblem::Damaged, cause(qelv::CodingError())},
         QStringLiteral(
             "设置文件中\"pcid\"的值已损坏（Coding table entry not found.），已使用默认值。")},
        {"key damaged",
         {"password", qelv::SettingsProblem::PasswordUnreadable,
          cause(qelv::PasswordStoreError(qelv::PasswordKeyProblem::KeyDamaged,
                                         u8"/home/张三/password.key"))},
         QStringLiteral("记住的密码无法读取：密码密钥 %1 已损坏。")
             .arg(QDir::toNativeSeparators(QStringLiteral("/home/张三/password.key")))},
        {"no key folder",
         {"password", qelv::SettingsProblem::PasswordNotProtected,
          cause(qelv::PasswordStoreError(qelv::PasswordKeyProblem::NoFolder))},
         QStringLiteral("无法记住密码：不知道密码密钥所在的文件夹。")},
        {"system protection refused",
         {"password", qelv::SettingsProblem::PasswordNotProtected,
          cause(qelv::PasswordStoreError(qelv::PasswordKeyProblem::ProtectionRefused))},
         QStringLiteral("无法记住密码：系统的数据保护拒绝了密码。")},
        {"other cause",
         {"password", qelv::SettingsProblem::PasswordNotProtected,
          cause(std::runtime_error("no protection available"))},
         QStringLiteral("无法记住密码：no protection available")},
        {"line break",
         {"user", qelv::SettingsProblem::HoldsLineBreak, nullptr},
         QStringLiteral("\"user\"的值含有换行符，未保存。")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(qelv::SettingsErrorText(row.error), row.text);
    }
}

// ---- A save that cannot be written
// ----------------------------------------------------------------

TEST_F(SettingsWindowTest, FolderThatCannotBeMadeGivesTheBoxAndTheWindowCloses) {
    // A plain file where the folder should be: no one can create the folder, root included.
    const QString blocker = CreateBrowser(QStringLiteral("blocker"));
    // Set before Show, so both the load and the save use the blocked path. A file cannot have
    // children, whatever rights the user has, which makes the failure certain.
    settingsFolder = NativePath(blocker + QStringLiteral("/qelv"));
    TestedWindow& w = Show();
    w.edUser->setText(QStringLiteral("zhou"));
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(dialogs->boxes,
              QStringList{
                  QStringLiteral("error:Unable to write to ") +
                  QDir::toNativeSeparators(blocker + QStringLiteral("/qelv/Qelv_shoes_login.ini")) +
                  QStringLiteral(".")});
}

// When the session ends no box could be answered, and one would hold the program open: the
// failure goes to stderr as one line, and the close that follows tries no second save.
TEST_F(SettingsWindowTest, FailedSaveAtTheSessionsEndGoesToStderrNotToABox) {
    const QString blocker = CreateBrowser(QStringLiteral("blocker"));
    settingsFolder = NativePath(blocker + QStringLiteral("/qelv"));
    TestedWindow& w = Show();
    w.edUser->setText(QStringLiteral("zhou"));
    // Must start before EndSession, which is where the message is written. Nothing between here
    // and GetCapturedStderr may leave the test early, or stderr would stay redirected for the
    // tests that follow.
    testing::internal::CaptureStderr();
    w.EndSession();
    // The close normally saves, and with this folder a save fails. A second attempt would show up
    // as a box or as a second line, and both are ruled out below.
    w.close();
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(dialogs->boxes.isEmpty()) << dialogs->boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(w.isVisible());
    const QString line =
        QStringLiteral("qelv-login: Unable to write to ") +
        QDir::toNativeSeparators(blocker + QStringLiteral("/qelv/Qelv_shoes_login.ini")) +
        QStringLiteral(".\n");
    // Looks for the line instead of comparing the whole output, since Qt may write messages of its
    // own to stderr. The count of the program's prefix then makes sure that it spoke only once.
    EXPECT_TRUE(err.contains(line)) << err.toStdString();
    EXPECT_EQ(err.count(QStringLiteral("qelv-login:")), 1) << err.toStdString();
}

TEST_F(SettingsWindowTest, ReplaceThatFailsKeepsTheOldFileAndTheWindowCloses) {
    WriteSettings("[setup]\r\nuser=old\r\nwebsite=1\r\n");
    // Kept as bytes, so the comparison at the end notices any change, line ends included.
    const QByteArray before = ReadSettings();
    // Whatever happens between writing the new contents and putting them in place.
    beforeReplace = [](const std::filesystem::path& temporary) {
        // With the temporary file gone there is nothing to move into place, so the replacing step
        // must fail after the new contents have been written.
        std::filesystem::remove(temporary);
    };
    TestedWindow& w = Show();
    EXPECT_EQ(w.edUser->text(), QStringLiteral("old"));
    w.edUser->setText(QStringLiteral("new"));
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(dialogs->boxes,
              QStringList{QStringLiteral("error:Unable to write to ") +
                          QDir::toNativeSeparators(SettingsPath()) + QStringLiteral(".")});
    EXPECT_EQ(ReadSettings(), before);
    // QDir::Hidden makes a leftover temporary file count even if its name starts with a dot.
    EXPECT_EQ(QDir(DisplayPath(settingsFolder)).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Qelv_shoes_login.ini")});
}

// ---- A settings folder whose path is no GBK text -------------------------------------------

struct FolderRow {
    const char* name;
    // A plain function pointer, to which the lambdas in the table convert because they capture
    // nothing. The result is a relative path.
    QString (*folder)();  // beneath the scratch folder
};

void PrintTo(const FolderRow& row, std::ostream* out) { *out << row.name; }

// Folders for which GetWindowsDir gives nothing: the settings must work all the same.
const FolderRow kFolders[] = {
    {"latinLetterNotInGbk", [] { return QStringLiteral("home/mu\u00F1oz/.config/qelv"); }},
    {"hangul", [] { return QStringLiteral("home/\uD55C\uAD6D/.config/qelv"); }},
    {"over253Bytes", [] { return QString(250, QLatin1Char('h')) + QStringLiteral("/qelv"); }},
};

class FolderPathTest : public SettingsWindowTest, public testing::WithParamInterface<FolderRow> {
protected:
    void SetUp() override {
        // Comes first because the base sets up the browser files and checks that the scratch
        // folder used on the next line is valid.
        SettingsWindowTest::SetUp();
        const QString folder = scratch.filePath(GetParam().folder());
        // What the real probe makes of such a folder.
        const std::optional<std::string> gbk = qelv::ToGbk(folder);
        // Guards the table itself: a row has to be outside GBK or longer than 253 bytes. The long
        // row has 250 letters plus "/qelv", 255 bytes even before the scratch path, yet no single
        // folder name in it exceeds the 255 bytes that common file systems allow.
        ASSERT_TRUE(!gbk || gbk->size() > 253) << "the row must be beyond GetWindowsDir";
        settingsFolder = NativePath(folder);
        // Matches what the comment above says of the real probe, so the window has to manage with
        // settingsFolder alone.
        probes->windowsDir.clear();
    }
};

TEST_P(FolderPathTest, SettingsSurviveARestart) {
    TestedWindow& w = Show();
    // Copied, since the first window is destroyed by Restart before the comparison.
    const std::string guid = w.State().pcGuid;
    const std::string pcId = w.State().pcId;
    w.edUser->setText(QStringLiteral("zhao"));
    w.cbSaveSet->setChecked(true);
    QTest::mouseClick(w.RadioButton3, Qt::LeftButton);

    TestedWindow& again = Restart();
    EXPECT_TRUE(dialogs->boxes.isEmpty()) << dialogs->boxes.join(QLatin1Char('\n')).toStdString();
    // Checks the file under its exact Unicode path. The restart alone would also succeed if both
    // windows agreed on a garbled folder name.
    EXPECT_TRUE(QFile::exists(SettingsPath())) << SettingsPath().toStdString();
    EXPECT_EQ(again.edUser->text(), QStringLiteral("zhao"));
    EXPECT_TRUE(again.cbSaveSet->isChecked());
    EXPECT_TRUE(again.RadioButton3->isChecked());
    EXPECT_EQ(again.State().siteIndex, 3);
    EXPECT_EQ(again.State().pcGuid, guid);
    EXPECT_EQ(again.State().pcId, pcId);
}

TEST_P(FolderPathTest, FailedSaveNamesTheRealPath) {
    // A plain file where the folder should be.
    const QString folder = DisplayPath(settingsFolder);
    // Only the parent is created, because the last part of the path must stay free for the plain
    // file that blocks it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TestedWindow& w = Show();
    w.edUser->setText(QStringLiteral("zhao"));
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(
        dialogs->boxes,
        QStringList{QStringLiteral("error:Unable to write to ") +
                    QDir::toNativeSeparators(folder + QStringLiteral("/Qelv_shoes_login.ini")) +
                    QStringLiteral(".")});
}

INSTANTIATE_TEST_SUITE_P(Folders, FolderPathTest, testing::ValuesIn(kFolders),
                         [](const testing::TestParamInfo<FolderRow>& p) {
                             return std::string(p.param.name);
                         });

// GBK has no emoji, so the name cannot be written. The box names the user name field, the window
// still closes, and the file keeps the previous name instead of a mangled or empty one.
TEST_F(SettingsWindowTest, UserNameThatGbkCannotHoldKeepsTheStoredOne) {
    WriteSettings("[setup]\r\nuser=old\r\n");
    TestedWindow& w = Show();
    w.edUser->setText(QStringLiteral("smile \U0001F600"));
    w.close();
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(dialogs->boxes.size(), 1);
    EXPECT_TRUE(dialogs->boxes[0].contains(QStringLiteral("用户名")))
        << dialogs->boxes[0].toStdString();
    EXPECT_TRUE(ReadSettings().contains("user=old\r\n"));
}

// ---- The browser list
// -----------------------------------------------------------------------------

TEST_F(SettingsWindowTest, BrowserListThroughTheWindow) {
    // The three paths are the three cases a choice can meet: an existing file, nothing at all and
    // a folder. A folder is treated like a missing file.
    const QString browser = CreateBrowser(QStringLiteral("browser"));
    const QString missing = scratch.filePath(QStringLiteral("gone"));
    const QString directory = scratch.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(directory));

    TestedWindow& w = Show();
    QTest::mouseClick(w.ImageSet, Qt::LeftButton);
    // The rows are steps on one window, not separate cases: each starts from the list and
    // selection the previous one left, so their order matters and a failure may carry over into
    // later rows.
    struct Row {
        const char* name;
        std::function<void()> act;
        QStringList boxes;
        QStringList entries;
        int selected;
    };
    const QStringList fixed{kIe, kChooseOther};
    // A cancelled dialog and a refused line break keep the selection as it was. A path that does
    // not exist leaves the list alone but drops the selection to 0. Duplicates are allowed: the
    // second addition gets index 3 beside the same path at 2, and clearing entry 2 later removes
    // just one of them.
    const Row rows[] = {
        {"cancelWithIe", [&] { Pick(w, 1); }, {kDialog}, fixed, 0},
        {"add", [&] { AddBrowser(w, browser); }, {kDialog}, fixed + QStringList{browser}, 2},
        {"cancelKeepsTheAddedOne", [&] { Pick(w, 1); }, {kDialog}, fixed + QStringList{browser}, 2},
        {"duplicate",
         [&] { AddBrowser(w, browser); },
         {kDialog},
         fixed + QStringList{browser, browser},
         3},
        {"lineBreakRefused",
         [&] { AddBrowser(w, browser + QStringLiteral("\nx")); },
         {kDialog, QStringLiteral("message:浏览器路径中不能有换行符，未添加!")},
         fixed + QStringList{browser, browser},
         3},
        {"missingFile",
         [&] { AddBrowser(w, missing); },
         {kDialog, Missing(missing)},
         fixed + QStringList{browser, browser},
         0},
        {"directory",
         [&] { AddBrowser(w, directory); },
         {kDialog, Missing(directory)},
         fixed + QStringList{browser, browser},
         0},
        {"pickExisting", [&] { Pick(w, 3); }, {}, fixed + QStringList{browser, browser}, 3},
        {"pickIe", [&] { Pick(w, 0); }, {}, fixed + QStringList{browser, browser}, 0},
        {"clearIeRefused",
         [&] { QTest::mouseClick(w.ImageClear, Qt::LeftButton); },
         {QStringLiteral("message:不能清除Internet Explorer!")},
         fixed + QStringList{browser, browser},
         0},
        {"clearAPath",
         [&] {
             // Clearing acts on the selected entry, so the path is picked first. The row before it
             // shows the refusal when entry 0 is selected.
             Pick(w, 2);
             QTest::mouseClick(w.ImageClear, Qt::LeftButton);
         },
         {},
         fixed + QStringList{browser},
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row lists only its own boxes, so those of earlier steps have to go before it acts.
        dialogs->boxes.clear();
        row.act();
        EXPECT_EQ(dialogs->boxes, row.boxes);
        EXPECT_EQ(Entries(w), row.entries);
        EXPECT_EQ(w.ComboBox1->currentIndex(), row.selected);
        EXPECT_EQ(w.State().browserIndex, row.selected);
        EXPECT_EQ(QString::fromStdString(w.State().browser), row.entries[row.selected]);
    }
}

TEST_F(SettingsWindowTest, ClearInTheMiddleRenumbersTheSavedPaths) {
    const QString a = CreateBrowser(QStringLiteral("a"));
    const QString b = CreateBrowser(QStringLiteral("b"));
    const QString c = CreateBrowser(QStringLiteral("c"));
    TestedWindow& first = Show();
    first.cbSaveSet->setChecked(true);
    // Leaves the list as a=2, b=3, c=4, with c selected and the box for saving the selection
    // ticked.
    for (const QString& path : {a, b, c}) AddBrowser(first, path);

    TestedWindow& w = Restart();
    EXPECT_EQ(Entries(w), (QStringList{kIe, kChooseOther, a, b, c}));
    // Index 3 is b, the middle path. Removing it is what forces c to move up when the list is
    // saved.
    Pick(w, 3);
    QTest::mouseClick(w.ImageClear, Qt::LeftButton);
    EXPECT_EQ(Entries(w), (QStringList{kIe, kChooseOther, a, c}));
    EXPECT_EQ(w.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(w.State().browser, "Internet Explorer");

    TestedWindow& again = Restart();
    // The file first held type0=a, type1=b, type2=c. After the clear, type1 was overwritten with c
    // and count became 2, which ends the reading before the stale type2; otherwise c would be
    // listed twice here.
    EXPECT_EQ(Entries(again), (QStringList{kIe, kChooseOther, a, c}));
    const QByteArray file = ReadSettings();
    EXPECT_TRUE(file.contains("count=2\r\n"));
    EXPECT_TRUE(file.contains("type1=" + c.toUtf8() + "\r\n"));
    // The key of the third path stays in the file and is not read again.
    EXPECT_TRUE(file.contains("type2=" + c.toUtf8() + "\r\n"));
}

struct StartCheckRow {
    const char* name;
    // Says what lies at the stored path when the window starts; the test turns it into a real
    // file, a free name or a folder.
    enum Kind { kExisting, kMissing, kDirectory } stored;
    int selected;
    // Whether the start is expected to drop the entry, with one message naming the path, and to
    // fall back to entry 0.
    bool removed;
};

// The last row has the same missing path as the second but is not selected, and stays in the list
// without a message: only the selected entry is checked at the start.
const StartCheckRow kStartChecks[] = {
    {"existingKept", StartCheckRow::kExisting, 2, false},
    {"missingRemoved", StartCheckRow::kMissing, 2, true},
    {"directoryRemoved", StartCheckRow::kDirectory, 2, true},
    {"unselectedMissingNotChecked", StartCheckRow::kMissing, 0, false},
};

void PrintTo(const StartCheckRow& row, std::ostream* os) { *os << row.name; }

class StartCheckTest : public SettingsWindowTest,
                       public testing::WithParamInterface<StartCheckRow> {};

TEST_P(StartCheckTest, StoredSelectionIsCheckedAtStart) {
    const StartCheckRow& row = GetParam();
    const QString existing = CreateBrowser(QStringLiteral("exists"));
    const QString missing = scratch.filePath(QStringLiteral("missing"));
    const QString directory = scratch.filePath(QStringLiteral("dir"));
    ASSERT_TRUE(QDir().mkpath(directory));
    // All three paths are prepared for every row, and only the one chosen here is written to the
    // file.
    const QString path = row.stored == StartCheckRow::kExisting  ? existing
                         : row.stored == StartCheckRow::kMissing ? missing
                                                                 : directory;
    WriteSettings(QStringLiteral("[NavigateType]\r\ncount=1\r\ntype0=%1\r\nselected=%2\r\n")
                      .arg(path)
                      .arg(row.selected)
                      .toUtf8());
    TestedWindow& w = Show();
    if (row.removed) {
        EXPECT_EQ(dialogs->boxes, QStringList{Missing(path)});
        EXPECT_EQ(Entries(w), (QStringList{kIe, kChooseOther}));
        EXPECT_EQ(w.ComboBox1->currentIndex(), 0);
        EXPECT_EQ(w.State().browserIndex, 0);
        EXPECT_EQ(w.State().browser, "Internet Explorer");
    } else {
        EXPECT_TRUE(dialogs->boxes.isEmpty());
        EXPECT_EQ(Entries(w), (QStringList{kIe, kChooseOther, path}));
        // Either 2 for the existing file or 0 for the row whose path was not selected; in both
        // cases the stored index is taken over as it is.
        EXPECT_EQ(w.ComboBox1->currentIndex(), row.selected);
    }
    // The start went on after the check.
    EXPECT_EQ(w.State().pcType, "3");
}

INSTANTIATE_TEST_SUITE_P(Stored, StartCheckTest, testing::ValuesIn(kStartChecks),
                         [](const testing::TestParamInfo<StartCheckRow>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
