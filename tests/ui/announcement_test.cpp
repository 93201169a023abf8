/*
 * Shows the login window against a small HTTP server in the same process and checks when the
 * announcement pane appears, what it requests and that it stays out of the Tab order. The server's
 * port goes into the configuration as the main host before the window is made. Window and server
 * share one event loop, so neither gets on except while a wait runs it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

#include "test_window.h"

namespace {

// The pane comes after the first paint and loads the announcement page from the main host.
TEST(Announcement, PaneLoadsThePageFromTheMainHostAfterTheFirstPaint) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray request;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [&request, socket] {
            // Pieces are added up until the blank line that ends the header; the same text is
            // checked at the end of the test.
            request += socket->readAll();
            if (!request.contains("\r\n\r\n")) return;
            const QByteArray body = "<html><body>announcement</body></html>";
            socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    });

    qelv::Config config = TestConfig();
    config.mainHost = "127.0.0.1:" + std::to_string(server.serverPort());
    auto dialogs = std::make_shared<RecordingDialogs>();
    TestedWindow window(config, TestServices(dialogs, true));
    window.show();
    // Read straight after show(), before a wait has run the event loop, so a pane made in the
    // constructor or in show() itself would be caught here.
    EXPECT_EQ(window.WebBrowser1(), nullptr) << "made only after the window has painted";
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.WebBrowser1() != nullptr; }, 30000));
    // Left, top, width and height: the pane covers x from 18 up to 521 and y from 108 up to 253.
    EXPECT_EQ(window.WebBrowser1()->geometry(), QRect(18, 108, 503, 145));
    // Focus policies are bit sets, so the test is for the Tab bit alone; a pane that takes focus
    // by a click would still pass.
    EXPECT_FALSE(window.WebBrowser1()->focusPolicy() & Qt::TabFocus);
    ASSERT_TRUE(QTest::qWaitFor([&] { return request.contains("\r\n\r\n"); }, 30000));
    // The path is fixed, and the request goes out as HTTP/1.1 although this server answers as 1.0.
    EXPECT_TRUE(request.startsWith("GET /templates/user/login_ad2.html HTTP/1.1\r\n"))
        << request.constData();
    EXPECT_TRUE(dialogs->boxes.isEmpty());
}

// Tab walks the window's own controls; the page in the pane (whose inner widget would take the
// focus) never takes part, or Tab would go in and stay among its links.
TEST(Announcement, TabWalksTheBoxesAndNeverEntersThePane) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    bool served = false;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [request, socket, &served] {
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n")) return;
            // Two links and a box, three places where Tab could stop if it got into the page.
            const QByteArray body =
                "<html><body><a href='/a'>a</a> <input id='i'> <a href='/b'>b</a></body></html>";
            socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
            served = true;
        });
    });

    qelv::Config config = TestConfig();
    config.mainHost = "127.0.0.1:" + std::to_string(server.serverPort());
    auto dialogs = std::make_shared<RecordingDialogs>();
    TestedWindow window(config, TestServices(dialogs, true));
    window.show();
    window.activateWindow();
    // Only an active window has a focus widget; without this wait, focusWidget() could be null in
    // the walk.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.WebBrowser1() != nullptr; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return served; }, 30000));
    // The walk proves something only once the page's own surface exists; before that there would
    // be nothing inside the pane to take the focus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return WebPageSurface() != nullptr; }, 30000));

    // isAncestorOf is false for the widget itself, so the pane is compared separately.
    auto inPane = [&](QWidget* widget) {
        return widget == window.WebBrowser1() || window.WebBrowser1()->isAncestorOf(widget);
    };
    window.edUser->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), window.edUser);
    QStringList walk;
    bool backAtTheStart = false;
    // A walk caught among the page's links would never return, so twelve steps are the limit; the
    // expected round takes three.
    for (int i = 0; i < 12; ++i) {
        // The key goes to whatever has the focus now, as a real key press would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        walk << now->objectName();
        EXPECT_FALSE(inPane(now)) << walk.join(u' ').toStdString();
        // The name is noted before the loop ends, which is why edUser closes the expected list.
        if (now == window.edUser) {
            backAtTheStart = true;
            break;
        }
    }
    EXPECT_TRUE(backAtTheStart) << walk.join(u' ').toStdString();
    // The chosen station's button is the one tab stop of the station buttons.
    EXPECT_EQ(walk, (QStringList{QStringLiteral("edPass"), QStringLiteral("RadioButton0"),
                                 QStringLiteral("edUser")}));
    // And back the other way.
    QTest::keyClick(window.edUser, Qt::Key_Backtab);
    // Backwards from the first box the walk wraps round to the last stop, again without touching
    // the pane.
    EXPECT_EQ(QApplication::focusWidget(), window.RadioButton0);
}

}  // namespace
