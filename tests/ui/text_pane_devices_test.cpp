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

#include "app/create_services.h"
#include "fakes/fake_http_client.h"
#include "ui/panes/text_pane.h"

namespace {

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
    auto http = std::make_shared<qelv::test::FakeHttpClient>();
    http->pages = {{"http://127.0.0.1:8/a.html", "<p>x<img src=\"" + pipe +
                                                     "\"><img src=\"file://" + pipe +
                                                     "\"><img src=\"/dev/stdin\"></p>"}};
    qelv::TextPane pane(nullptr, {.http = http,
                                  .threads = qelv::StartThread,
                                  .openLink = {},
                                  .renderer = qelv::ProgramPaneRenderer()});
    pane.resize(300, 100);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane, 30000));
    pane.Load(QStringLiteral("http://127.0.0.1:8/a.html"));
    // The renderer lays the pictures out and draws them before it answers; a reader of the pipe
    // would block in it until the watcher opened the other end, so by the time the drawing is in,
    // any opening has been seen.
    (void)QTest::qWaitFor([&] { return pane.Text().left(1) == QStringLiteral("x"); }, 30000);
    EXPECT_EQ(pane.Text().left(1), QStringLiteral("x"));
    stop = true;
    watcher.join();
    EXPECT_FALSE(opened);
}

}  // namespace
