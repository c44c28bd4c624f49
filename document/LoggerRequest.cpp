/*
 * Builds the requests that a logger job queues. The constructors differ in where the suitcase
 * number comes from: the caller, a parameters list entry, or the sensor type setting as it stands
 * at construction, so a later change of setting does not alter existing requests.
 */
#include "document/LoggerRequest.h"

#include "document/ModelServices.h"

namespace {

qint16 SuitcaseForSensorType()
{
    return tw::document::SensorType() != 0 ? 1 : 0;
}

}

// Takes the member defaults, so the suitcase is 1 whatever the sensor type.
CLoggerRequest::CLoggerRequest() = default;

CLoggerRequest::CLoggerRequest(int requestType)
    : requestType(requestType)
    , suitcase(SuitcaseForSensorType())
{
}

CLoggerRequest::CLoggerRequest(int requestType, qint16 position, qint16 suitcase)
    : requestType(requestType)
    , position(position)
    , suitcase(suitcase)
{
}

CLoggerRequest::CLoggerRequest(int requestType, qint16 position, qint16 suitcase, int valueB)
    : requestType(requestType)
    , position(position)
    , suitcase(suitcase)
    , valueB(valueB)
{
}

CLoggerRequest::CLoggerRequest(const LoggerParamsEntry& entry)
    : requestType(entry.requestType)
    , position(entry.position)
    , suitcase(entry.suitcase)
    , text1(entry.loggerId)
    , text3(entry.siteText)
{
}

CLoggerRequest::CLoggerRequest(int requestType, const QList<qint16>& parameters)
    : requestType(requestType)
    , suitcase(SuitcaseForSensorType())
    , parameters(parameters)
{
}

CLoggerRequest::CLoggerRequest(int requestType, const QList<qint16>& parameters, QByteArrayView headerImage)
    : CLoggerRequest(requestType, parameters)
{
    // The delegated constructor has already set the type, suitcase and parameters and
    // default-built the header, which is filled from the image here.
    header.UnpackDeviceHeader(headerImage);
}
