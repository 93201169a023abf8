#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEngineView>

#include "test_window.h"

namespace {

// The only test that starts the web engine: the pane comes after the first paint and loads the
// announcement page from the main host.
TEST(Announcement, PaneLoadsThePageFromTheMainHostAfterTheFirstPaint) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray request;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [&request, socket] {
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
    qelv::TwinMain window(config, TestServices(dialogs, true));
    window.show();
    EXPECT_EQ(window.WebBrowser1, nullptr) << "made only after the window has painted";
    QTRY_VERIFY_WITH_TIMEOUT(window.WebBrowser1 != nullptr, 10000);
    EXPECT_EQ(window.WebBrowser1->geometry(), QRect(18, 108, 503, 145));
    EXPECT_FALSE(window.WebBrowser1->focusPolicy() & Qt::TabFocus);
    QTRY_VERIFY_WITH_TIMEOUT(request.contains("\r\n\r\n"), 30000);
    EXPECT_TRUE(request.startsWith("GET /templates/user/login_ad2.html HTTP/1.1\r\n"))
        << request.constData();
    EXPECT_TRUE(dialogs->boxes.isEmpty());
}

}  // namespace
