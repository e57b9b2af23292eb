#pragma once

#include <QByteArray>
#include <QString>

// Makes ApplicationConfig::instance().brand() answer another brand ("Lumo", "Kelverston", any
// text, also empty) while it exists, through the test build's GEODRIFT_TEST_BRAND. Needs a test
// program linked with geodrift_hooks_core_on. Only the brand's name changes: the resource file stays
// the one registered (Resources/Zeph).
class ScopedBrand
{
public:
    explicit ScopedBrand(const QString& brand);
    ~ScopedBrand();
    ScopedBrand(const ScopedBrand&) = delete;
    ScopedBrand& operator=(const ScopedBrand&) = delete;

private:
    bool iWasSet;
    QByteArray iPrevious;
};
