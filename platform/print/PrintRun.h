#pragma once

#include "platform/print/Printable.h"

#include <QPageLayout>
#include <QString>

#include <optional>

class QPrinter;
class QWidget;

namespace tw::print {

// Prints every page of `printable` onto `printer`; false when the printer
// could not be opened or there was nothing to print.
bool printDocument(Printable& printable, QPrinter& printer, bool preview = false);

// Prints into a PDF file, as the unattended runs and the tests do, on paper
// turned the way given, else the way the printable fits best; the file is
// written only when printing succeeded.
bool printToPdf(Printable& printable, const QString& path,
                std::optional<QPageLayout::Orientation> orientation = std::nullopt);

// The print dialog, then the run; false when the user cancelled.
bool printWithDialog(Printable& printable, QPrinter& printer, QWidget* parent = nullptr);

// The print preview window, modal; it prints when the user asks it to.
void printPreview(Printable& printable, QPrinter& printer, QWidget* parent = nullptr);

}
