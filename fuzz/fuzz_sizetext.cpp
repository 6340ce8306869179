// Sizes: a "Content-length" header of any text gives a size or nothing, and
// the size text of any count is at most 4 characters and a unit.

#include <QRegularExpression>

#include "fuzztext.h"
#include "engine/rules/contentlength.h"
#include "engine/rules/displaytext.h"

namespace {

void checkSizeText(qint64 bytes, const QString& input) {
    static const QRegularExpression form(QStringLiteral("^[ -][0-9.]{0,3} (Kb|Mb|Gb)$"));
    const QString text = engine::sizeText(bytes);
    if (!form.match(text).hasMatch())
        fuzztext::broken("a size text is 4 characters and a unit", input, text);
    if (bytes >= 0 && !text.startsWith(QLatin1Char(' ')))
        fuzztext::broken("a size is shown without a sign", input, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const qint64 bytes = in.ConsumeIntegral<qint64>();
    checkSizeText(bytes, QString::number(bytes));

    const QString header = fuzztext::restAsText(in);
    const std::optional<qint64> length = engine::contentLength(header);
    if (!length) return 0;
    if (*length < 0)
        fuzztext::broken("an announced size is not negative", header, QString::number(*length));
    bool ok = false;
    const qint64 plain = header.trimmed().toLongLong(&ok);
    if (ok && plain >= 0 && plain != *length)
        fuzztext::broken("a plain number is taken as it is", header, QString::number(*length));
    checkSizeText(*length, header);
    return 0;
}
