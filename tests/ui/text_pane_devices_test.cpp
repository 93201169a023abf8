// A picture named after a device or a pipe is never opened: opening one for reading can block the
// window for good (a pipe nobody writes to, a terminal, /dev/stdin).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "ui/panes/text_pane.h"

namespace {

class OnePage : public qelv::HttpClient {
public:
    explicit OnePage(std::string page) : m_page(std::move(page)) {}
    qelv::PageResult Fetch(std::string_view url, const qelv::BodyRule&) override {
        if (url != "http://127.0.0.1:8/a.html") return {};
        return {.status = qelv::PageResult::Status::Ok, .body = m_page};
    }

private:
    std::string m_page;
};

TEST(TextPaneDevices, APipeNamedAsAPictureIsNeverOpened) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string pipe = folder.filePath(QStringLiteral("pipe")).toStdString();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // A writer that succeeds only while someone has the pipe open for reading; it also lets a
    // reader that got stuck go again, so that a failing run ends.
    std::atomic<bool> stop{false};
    std::atomic<bool> opened{false};
    std::thread watcher([&] {
        while (!stop) {
            const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                opened = true;
                close(fd);
            }
            std::this_thread::yield();
        }
    });
    qelv::TextPane pane(
        nullptr,
        {.http = std::make_shared<OnePage>("<p>x<img src=\"" + pipe + "\"><img src=\"file://" +
                                           pipe + "\"><img src=\"/dev/stdin\"></p>"),
         .threads = qelv::StartThread,
         .openLink = {}});
    pane.resize(300, 100);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane, 30000));
    pane.Load(QStringLiteral("http://127.0.0.1:8/a.html"));
    (void)QTest::qWaitFor([&] { return pane.toPlainText().left(1) == QStringLiteral("x"); }, 30000);
    EXPECT_EQ(pane.toPlainText().left(1), QStringLiteral("x"));
    // Painting lays the pictures out; a reader of the pipe would block in it until the watcher
    // opened the other end, so by the time it returns any opening has been seen.
    pane.repaint();
    stop = true;
    watcher.join();
    EXPECT_FALSE(opened);
}

}  // namespace
