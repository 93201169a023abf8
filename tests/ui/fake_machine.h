#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/clock.h"
#include "platform/identity_probes.h"
#include "platform/password_store.h"
#include "ui/gbk.h"

// A path as the file system names it (bytes on Linux, UTF-16 on Windows), and back.
inline std::string NativeName(const QString& path, char) {
    return QFile::encodeName(path).toStdString();
}
inline std::wstring NativeName(const QString& path, wchar_t) { return path.toStdWString(); }
inline QString DisplayName(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}
inline QString DisplayName(const std::wstring& name) { return QString::fromStdWString(name); }

inline std::filesystem::path NativePath(const QString& path) {
    return NativeName(path, std::filesystem::path::value_type{});
}
inline QString DisplayPath(const std::filesystem::path& path) { return DisplayName(path.native()); }

// A folder of the test's own that stands in for the user's configuration folder.
inline std::filesystem::path TemporarySettingsFolder(const QTemporaryDir& dir) {
    return NativePath(QDir(dir.path()).filePath(QStringLiteral("config/qelv")));
}

// Fixed identifiers; the settings folder lies in a temporary folder that lives as long as the
// probes. Every call is logged by name.
class FakeProbes : public qelv::IdentityProbes {
public:
    FakeProbes() : m_dir(std::make_shared<QTemporaryDir>()) {
        settingsFolder = TemporarySettingsFolder(*m_dir);
        windowsDir = qelv::ToGbk(DisplayPath(settingsFolder)).value_or("");
    }

    std::string NewGuidText() override {
        calls.push_back("NewGuidText");
        if (guidFails) throw std::runtime_error("GUID creation failed");
        char text[40];
        std::snprintf(text, sizeof text, "{00000000-0000-0000-0000-%012d}", ++guids);
        return text;
    }
    std::string GetCpuId() override { return Log("GetCpuId", cpu); }
    std::string GetDiskId() override { return Log("GetDiskId", disk); }
    std::string GetNetId() override { return Log("GetNetId", net); }
    std::string GetPcName() override { return Log("GetPcName", name); }
    std::string GetWindowsDir() override { return Log("GetWindowsDir", windowsDir); }
    int GetChassisType() override {
        calls.push_back("GetChassisType");
        return chassis;
    }
    int GetBatteryFlag() override {
        calls.push_back("GetBatteryFlag");
        return batteryFlag;
    }

    std::string cpu = "D-756E6547-6C65746E-49656E69-206A7-1FBAE3FF-BFEBFBFF";
    std::string disk = "  WD-WCC4E1234567";
    std::string net = "00-1A-2B-3C-4D-5E";
    std::string name = "TESTPC";
    // GetWindowsDir's text; the tests keep the settings in settingsFolder.
    std::string windowsDir;
    std::filesystem::path settingsFolder;
    int chassis = 3;
    int batteryFlag = 128;
    bool guidFails = false;
    int guids = 0;
    std::vector<std::string> calls;

private:
    std::string Log(const char* call, const std::string& value) {
        calls.push_back(call);
        return value;
    }

    std::shared_ptr<QTemporaryDir> m_dir;
};

// A stand-in for the per-user protection: a marked, reversed copy of the bytes.
class FakePasswordStore : public qelv::PasswordStore {
public:
    std::string Protect(std::string_view password) override {
        return std::string(kMark) + std::string(password.rbegin(), password.rend());
    }
    std::string Recover(std::string_view stored) override {
        if (!IsProtected(stored)) return std::string(stored);
        const std::string_view body = stored.substr(kMark.size());
        return std::string(body.rbegin(), body.rend());
    }
    bool IsProtected(std::string_view stored) const override {
        return stored.substr(0, kMark.size()) == kMark;
    }

private:
    static constexpr std::string_view kMark = "FAKE:";
};

// 5 March 2024, 14:07:09.
inline std::tm FixedNow();

// A clock that stands still at `now`.
class FixedClock : public qelv::Clock {
public:
    std::tm LocalNow() override { return now; }
    std::tm now = FixedNow();
};

inline std::tm FixedNow() {
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 14;
    tm.tm_min = 7;
    tm.tm_sec = 9;
    return tm;
}
