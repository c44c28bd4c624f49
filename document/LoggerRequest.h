#pragma once

#include "document/LoggerHeader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// One line of the user-defined logger parameters list: what to program into
// which logger.
struct LoggerParamsEntry {
    int requestType = 0;
    qint16 position = 1;
    qint16 suitcase = 1;
    QByteArray loggerId;
    QByteArray siteText;
};

// One unit of work for a logger job: which transaction to run (the request
// type, 1 to 20), for which logger, with which arguments and, when the job
// programs a logger, the header to write. Requests are queued by copy.
class CLoggerRequest
{
public:
    CLoggerRequest();
    explicit CLoggerRequest(int requestType);
    CLoggerRequest(int requestType, qint16 position, qint16 suitcase);
    CLoggerRequest(int requestType, qint16 position, qint16 suitcase, int valueB);
    explicit CLoggerRequest(const LoggerParamsEntry& entry);
    CLoggerRequest(int requestType, const QList<qint16>& parameters);
    // `headerImage` is a header to program in the logger's own memory
    // layout: the 710-byte header, or the 1606-byte image with its directory
    // (the directory is not read). A shorter image leaves a new header.
    CLoggerRequest(int requestType, const QList<qint16>& parameters, QByteArrayView headerImage);
    CLoggerRequest(const CLoggerRequest&) = default;
    CLoggerRequest& operator=(const CLoggerRequest&) = default;
    virtual ~CLoggerRequest() = default;

    int requestType = 0;
    // On a direct bus the logger's bus address, else its suitcase position.
    qint16 position = 1;
    // The suitcase number; a request built from a type alone takes 0 for
    // the first sensor generation, which has no suitcases.
    qint16 suitcase = 1;
    QByteArray text1;   // logger ID
    QByteArray text2;   // recording key
    QByteArray text3;   // site text to program
    QByteArray text4;
    QList<qint16> parameters;   // e.g. schedule entry or recording numbers
    CLoggerHeader header;
    int valueA = 0;
    int valueB = 0;
};
