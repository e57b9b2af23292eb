#pragma once

// The application object of a Qt test program: a QApplication when its tests make widgets (built
// with GEODRIFT_TEST_WIDGETS), else a QCoreApplication.
#if defined(GEODRIFT_TEST_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
