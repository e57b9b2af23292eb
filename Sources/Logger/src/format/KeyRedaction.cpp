#include "KeyRedaction.h"

#include <algorithm>

namespace LoggerDetail {
namespace {

// Only literals and plain code here: lines may come after main has returned, when statics (and
// Qt's own, which its regular expressions use) may be gone.
const QLatin1String kHidden("***");

struct Name
{
    QLatin1String text;
    bool credentials; // "Authorization": the scheme word stays, the rest of the line goes
};

const Name kNames[] = {
    {QLatin1String("key"), false}, {QLatin1String("token"), false}, {QLatin1String("authorization"), true}};

// A part of the text to hide: [start, end).
struct Span
{
    int start = 0;
    int end = 0;
};

class Scanner
{
public:
    explicit Scanner(const QString& text) : iText(text) {}

    // The name that begins at position, if any.
    const Name* NameAt(int position) const
    {
        for (const Name& name : kNames) {
            if (QStringView(iText).mid(position).startsWith(name.text, Qt::CaseInsensitive))
                return &name;
        }
        return nullptr;
    }

    // The secret that the name ending at position introduces; empty when there is none.
    Span SecretAfter(int position, const Name& name) const
    {
        int at = position;
        if (Char(at) == '=') // key=abc
            return {at + 1, Until(at + 1, &EndsParameter)};
        if (QStringView(iText).mid(at).startsWith(QLatin1String("%3d"), Qt::CaseInsensitive))
            return {at + 3, UntilEncodedEnd(at + 3)}; // ...%3Fkey%3Dabc%26...
        if (Char(at) == '"') {                        // "key": "abc" or "key": 123
            at = Skip(at + 1, &IsSpace);
            if (Char(at) != ':')
                return {};
            at = Skip(at + 1, &IsSpace);
            if (Char(at) == '"')
                return {at + 1, StringEnd(at + 1)};
            return name.credentials ? Span{} : Span{at, Until(at, &EndsJsonValue)};
        }
        at = Skip(at, &IsBlank); // X-Api-Key: abc, Authorization: Bearer abc
        if (Char(at) != ':')
            return {};
        at = Skip(at + 1, &IsBlank);
        if (name.credentials)
            return {AfterScheme(at), Until(at, &EndsLine)};
        if (Char(at) == '"' || Char(at) == '\'')
            ++at;
        return {at, Until(at, &EndsHeaderValue)};
    }

private:
    QChar Char(int position) const { return position < iText.size() ? iText.at(position) : QChar(); }

    int Until(int position, bool (*ends)(QChar)) const
    {
        while (position < iText.size() && !ends(iText.at(position)))
            ++position;
        return position;
    }

    int Skip(int position, bool (*skipped)(QChar)) const
    {
        while (position < iText.size() && skipped(iText.at(position)))
            ++position;
        return position;
    }

    int UntilEncodedEnd(int position) const
    {
        while (position < iText.size() && !EndsParameter(iText.at(position)) &&
               !QStringView(iText).mid(position).startsWith(QLatin1String("%26")) &&
               !QStringView(iText).mid(position).startsWith(QLatin1String("%23")))
            ++position;
        return position;
    }

    // The closing quote of a JSON string that starts at position (escapes skipped).
    int StringEnd(int position) const
    {
        while (position < iText.size() && iText.at(position) != '"')
            position += iText.at(position) == '\\' ? 2 : 1;
        return std::min(position, static_cast<int>(iText.size()));
    }

    // Where the credentials begin: after a scheme word ("Bearer ") when words follow it.
    int AfterScheme(int position) const
    {
        if (!Char(position).isLetter())
            return position;
        const int word = Until(position, [](QChar c) { return !IsSchemeChar(c); });
        const int next = Skip(word, &IsBlank);
        return next > word && next < iText.size() && !EndsLine(iText.at(next)) ? next : position;
    }

    static bool IsSpace(QChar c) { return c.isSpace(); }
    static bool IsBlank(QChar c) { return c == ' ' || c == '\t'; }
    static bool EndsLine(QChar c) { return c == '\r' || c == '\n'; }
    static bool IsSchemeChar(QChar c)
    {
        return c.isLetterOrNumber() || c == '_' || c == '.' || c == '~' || c == '+' || c == '/' || c == '-';
    }
    static bool EndsParameter(QChar c)
    {
        return c == '&' || c == '#' || c == '"' || c == '\'' || c == '<' || c == '>' || c.isSpace();
    }
    static bool EndsJsonValue(QChar c) { return c == '"' || c == ',' || c == '}' || c == ']' || c.isSpace(); }
    static bool EndsHeaderValue(QChar c)
    {
        return c == '"' || c == '\'' || c == '<' || c == '>' || c == ',' || c == ';' || c.isSpace();
    }

    const QString& iText;
};

} // namespace

QString hideKeys(const QString& text)
{
    const Scanner scanner(text);
    QString result;
    int copied = 0;
    int position = 0;
    while (position < text.size()) {
        const Name* name = scanner.NameAt(position);
        if (!name) {
            ++position;
            continue;
        }
        const Span secret = scanner.SecretAfter(position + name->text.size(), *name);
        if (secret.end <= secret.start) {
            position += name->text.size();
            continue;
        }
        result += QStringView(text).mid(copied, secret.start - copied);
        result += kHidden;
        copied = position = secret.end;
    }
    if (copied == 0)
        return text;
    result += QStringView(text).mid(copied);
    return result;
}

} // namespace LoggerDetail
