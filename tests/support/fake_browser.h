#pragma once

#include <QByteArrayList>
#include <QTemporaryDir>
#include <cstddef>
#include <string>
#include <vector>

namespace qelv::test {

// A browser executable (a small shell script in a temporary folder) that records each start's
// arguments, byte for byte.
class FakeBrowser {
public:
    FakeBrowser();
    bool Valid() const { return m_valid; }
    std::string Path() const;  // bytes of the path, ASCII
    std::vector<QByteArrayList> Launches() const;
    // Waits until at least `count` starts were recorded, or the time is up.
    std::vector<QByteArrayList> WaitForLaunches(std::size_t count, int timeoutMs = 10000) const;

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

}  // namespace qelv::test
