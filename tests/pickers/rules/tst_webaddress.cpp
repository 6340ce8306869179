#include <QtTest>

#include "pickers/rules/webaddress.h"
#include "support/sandbox.h"

// Which addresses a request can be made for: the saves refuse the others.
class TestWebAddress : public QObject {
    Q_OBJECT
private slots:
    void isRequestable_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("requestable");
        QTest::newRow("page") << "http://h.com/g/p.htm" << true;
        QTest::newRow("host only") << "http://h.com" << true;
        QTest::newRow("https") << "https://h.com/" << true;
        QTest::newRow("port") << "http://h.com:8080/g/" << true;
        QTest::newRow("blank in the path") << "http://h.com/my pics/a b.htm" << true;
        QTest::newRow("quotes in the path") << "http://h.com/it's/\"q\".htm" << true;
        QTest::newRow("user and password") << "http://me:pw@h.com/" << true;
        QTest::newRow("IPv6 host") << "http://[::1]:8080/" << true;
        QTest::newRow("loopback") << "http://127.0.0.1/a.htm" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("bare prefix") << "http://" << false;
        QTest::newRow("no host") << "http:///x.htm" << false;
        QTest::newRow("blank in the host") << "http://a b/x.htm" << false;
        QTest::newRow("port without a host") << "http://:80/x.htm" << false;
        QTest::newRow("port out of range") << "http://h.com:99999/" << false;
        QTest::newRow("port not a number") << "http://h.com:web/" << false;
        QTest::newRow("a dot for a host") << "http://./" << false;
        QTest::newRow("backslash in the host") << "http://h.com\\x" << false;
        QTest::newRow("other scheme") << "ftp://h.com/x" << false;
        QTest::newRow("upper-case prefix") << "HTTP://h.com/" << false;
        QTest::newRow("no prefix") << "h.com/x.htm" << false;
    }
    void isRequestable() {
        QFETCH(QString, address);
        QFETCH(bool, requestable);
        QCOMPARE(webaddress::isRequestable(address), requestable);
    }
};

KAVO_TEST_CORE_MAIN(TestWebAddress)
#include "tst_webaddress.moc"
