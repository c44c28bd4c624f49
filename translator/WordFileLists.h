#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The word files of a folder, as the file and language dialogs list them.
// Names are matched whatever their case and shown upper-cased; files whose
// header is not sound are left out.

struct EnglishMasterFile
{
    // The base name, upper-cased: "TWHLWORD" for twhlword.eng.
    QString baseName;
    QByteArray description;
};

struct TranslationFile
{
    // The file name, upper-cased: "TWHLWORD.FRA".
    QString fileName;
    QByteArray languageName;
};

// The English masters "????word.eng" of `folder`, in name order.
QList<EnglishMasterFile> ListEnglishMasters(const QString& folder);

// The translations "<baseName>.???" of `folder` other than the English one,
// in name order.
QList<TranslationFile> ListTranslations(const QString& folder, const QString& baseName);
