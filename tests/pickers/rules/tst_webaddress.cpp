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
        // Blanks and quotes in the path pass here, while a blank in the host fails below.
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
        // 99999 exceeds 65535, the largest TCP port, so the address is refused.
        QTest::newRow("port out of range") << "http://h.com:99999/" << false;
        QTest::newRow("port not a number") << "http://h.com:web/" << false;
        QTest::newRow("a dot for a host") << "http://./" << false;
        QTest::newRow("backslash in the host") << "http://h.com\\x" << false;
        QTest::newRow("other scheme") << "ftp://h.com/x" << false;
        // The scheme must be lower case, as it must for the URL box rule in tst_targetpath.
        QTest::newRow("upper-case prefix") << "HTTP://h.com/" << false;
        QTest::newRow("no prefix") << "h.com/x.htm" << false;
    }
    void isRequestable() {
        QFETCH(QString, address);
        QFETCH(bool, requestable);
        QCOMPARE(webaddress::isRequestable(address), requestable);
    }

    // Characters no address holds, whatever else it is.
    void hasControlChars_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("controlChars");
        QTest::newRow("page") << "http://h.com/g/p.htm" << false;
        // A percent-encoded line break such as %0A is only three ordinary characters, so it is not
        // flagged; nor are blanks and quotes.
        QTest::newRow("blank, percent sign, quotes") << "http://h.com/a b%0A'\"q\".htm" << false;
        QTest::newRow("letters beyond ASCII")
            << QString::fromUtf16(u"http://h.com/\u00e9\u4e2d") << false;
        QTest::newRow("CR LF") << "http://h.com/a.htm\r\nOK" << true;
        QTest::newRow("LF") << "http://h.com/a\nb" << true;
        QTest::newRow("CR") << "http://h.com/a\rb" << true;
        QTest::newRow("tab") << "http://h.com/a\tb" << true;
        // The explicit length 16 keeps the embedded NUL and the b after it, where a plain C string
        // would end at the NUL.
        QTest::newRow("NUL") << QString::fromUtf8("http://h.com/a\0b", 16) << true;
        QTest::newRow("DEL") << "http://h.com/a\x7f" << true;
        // Besides ASCII controls and DEL, the C1 next-line character and the Unicode line and
        // paragraph separators are flagged, while ordinary letters beyond ASCII are not.
        QTest::newRow("next line (C1)") << QString::fromUtf16(u"http://h.com/a\u0085b") << true;
        QTest::newRow("line separator") << QString::fromUtf16(u"http://h.com/a\u2028b") << true;
        QTest::newRow("paragraph separator")
            << QString::fromUtf16(u"http://h.com/a\u2029b") << true;
        QTest::newRow("in the host") << "http://h\n.com/" << true;
    }
    void hasControlChars() {
        QFETCH(QString, address);
        QFETCH(bool, controlChars);
        QCOMPARE(webaddress::hasControlChars(address), controlChars);
    }
};

KAVO_TEST_CORE_MAIN(TestWebAddress)
#include "tst_webaddress.moc"
