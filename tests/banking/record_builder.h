#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// Bank files in the banks' fixed-width layouts, byte by byte in
// Windows-1250. The positions here are written from the layouts on their
// own, so a wrong position in the program's field table shows.
namespace tarvo::test::bank {

class Record {
public:
    explicit Record(int length) : text_(length, u' ') {}
    // Puts text at a 1-based position, cut to the length when given.
    Record& put(int position, const QString& value, int length = -1);
    // Whole forints right-aligned with zeros in width digits.
    Record& digits(int position, qint64 value, int width);
    QString text() const { return text_; }
    QByteArray bytes() const;

private:
    QString text_;
};

struct StmItem {
    QString transactionId;  // 15
    qint64 forint = 0;      // signed
    QDate creditDate;
    QDate debitDate;
    QString name;        // ordering party
    QString remittance;  // first remittance line
};
// A statement header (statement date at 86–93, the account somewhere).
Record stmHeader(const QString& account, const QDate& date);
// A statement data record of 933 bytes.
Record stmLine(const StmItem& item);

struct DdItem {
    int sequence = 1;
    qint64 forint = 0;
    QString code = QStringLiteral("00");
    QDate answerDate;
    QDate debitDate;  // blank when invalid
    int subscriber = 0;
};
Record ddHeader(const QDate& date);
Record ddLine(const DdItem& item);
Record ddTrailer(int count);

struct ChequeItem {
    int subscriber = 0;
    qint64 forint = 0;
    QDate paymentDate;
    QString postalId;  // 16
};
Record chequeHeader(const QDate& date);
Record chequeLine(const ChequeItem& item);

// Lines joined, each ended by eol; the last one only when finalEol.
QByteArray file(const QList<QByteArray>& lines, const QByteArray& eol = "\r\n",
                bool finalEol = true);

// The payer identifier printed on slips: "1", six digits, a Luhn digit.
QString payerId(int subscriber);

}  // namespace tarvo::test::bank
