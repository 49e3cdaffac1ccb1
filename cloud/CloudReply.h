#pragma once

// One reply of the cloud service, read from the inner text of its "cvc"
// element. Handlers receive it whole; the fields the dispatcher decides by
// are read once here.

#include <QString>

struct CloudReply {
    // The text inside the reply's "cvc" element.
    QString inner;
    QString method;
    QString status;
    QString cvcKey;
    QString requestTime;
    QString exp;
    QString ref;

    static CloudReply fromInnerText(const QString& inner);

    // The text of the first element of that name; "" when missing.
    QString element(const QString& tag) const;
    // The integer value of "error_no"; 0 when missing or not a number.
    qint64 errorNumber() const;
    // "error_msg" with every HTML entity decoded, as it may be shown.
    QString errorMessage() const;

    bool isSuccess() const { return status == QLatin1String("SUCCESS"); }
    bool isFailure() const { return status == QLatin1String("FAIL"); }
};
