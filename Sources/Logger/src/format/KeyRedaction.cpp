#include "KeyRedaction.h"

#include <QRegularExpression>

#include <vector>

namespace LoggerDetail {
namespace {

const QString kHidden = QStringLiteral("***");

// Each rule captures what stays (1) and the secret (2); applied in turn, a hidden value matches
// no later rule.
const std::vector<QRegularExpression>& Rules()
{
    static const std::vector<QRegularExpression> rules = [] {
        const auto rule = [](const char* pattern) {
            return QRegularExpression(QString::fromLatin1(pattern),
                                      QRegularExpression::CaseInsensitiveOption);
        };
        return std::vector<QRegularExpression>{
            // JSON: "apiKey": "a\"b", "Authorization": "Bearer abc"
            rule(R"re(((?:key|token|authorization)"\s*:\s*")((?:[^"\\]|\\.)+))re"),
            // JSON: "access_token": 12345
            rule(R"re(((?:key|token)"\s*:\s*)([^\s",}\]]+))re"),
            // Authorization: Bearer abc (the scheme stays, the rest of the line goes)
            rule(R"re((authorization[ \t]*:[ \t]*(?:[a-z][\w.~+/-]*[ \t]+)?)([^\r\n]+))re"),
            // X-Api-Key: abc
            rule(R"re(((?:key|token)[ \t]*:[ \t]*["']?)([^\s"'<>,;]+))re"),
            // ?key=abc&...
            rule(R"re(((?:key|token|authorization)=)([^&#"'<>\s]+))re"),
            // next=https%3A%2F%2Fh%2Fp%3Fkey%3Dabc%26...
            rule(R"re(((?:key|token|authorization)%3d)((?:(?!%26|%23)[^&#"'<>\s])+))re"),
        };
    }();
    return rules;
}

QString Hide(const QString& text, const QRegularExpression& rule)
{
    QRegularExpressionMatchIterator matches = rule.globalMatch(text);
    if (!matches.hasNext())
        return text;
    QString result;
    result.reserve(text.size());
    int copied = 0;
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += QStringView(text).mid(copied, match.capturedStart(2) - copied);
        result += kHidden;
        copied = match.capturedEnd(2);
    }
    result += QStringView(text).mid(copied);
    return result;
}

} // namespace

QString hideKeys(const QString& text)
{
    // Most lines name nothing of the kind: they pass without a match attempt.
    if (!text.contains(QLatin1String("key"), Qt::CaseInsensitive) &&
        !text.contains(QLatin1String("token"), Qt::CaseInsensitive) &&
        !text.contains(QLatin1String("authorization"), Qt::CaseInsensitive))
        return text;
    QString result = text;
    for (const QRegularExpression& rule : Rules())
        result = Hide(result, rule);
    return result;
}

} // namespace LoggerDetail
