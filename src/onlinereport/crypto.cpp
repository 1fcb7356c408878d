/*
 * Hash, signature and exchange-token helpers over OpenSSL's EVP interface. Digests come back as
 * upper-case hex, the form the stored password hash and the request signatures use. A request
 * signature hashes the request id, the UTC time to the second and the signing key, then appends
 * one SHA3-512 hash per item. Exchange tokens are Base64 text decrypted with AES-128 in ECB mode
 * under the 16-byte exchange key, and encodeExchangeToken() runs the same steps in reverse.
 */
#include "onlinereport/crypto.h"

#include <openssl/evp.h>

#include <memory>

namespace tarvo::onlinereport {

namespace {

// Returns an empty string when hashing fails, so callers see no error object. SHA-512 and SHA3-512
// both yield 64 bytes, that is 128 hex characters.
QString digestHex(const EVP_MD* md, const QByteArray& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.constData(), static_cast<size_t>(data.size()), out, &length, md, nullptr) !=
        1) {
        return {};
    }
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(out), length).toHex().toUpper());
}

core::Result<QByteArray> aes128Ecb(const QByteArray& in, const QByteArray& key, bool encrypt) {
    // AES-128 needs exactly 16 key bytes. Any other length is refused before OpenSSL is touched.
    if (key.size() != 16) {
        return core::fail(QStringLiteral("A cserekulcs hossza hibás (16 karakter kell)."));
    }
    // The context is freed when ctx leaves scope, on every return path.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    // ECB takes no IV. The last argument picks encryption (1) or decryption (0).
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr,
                                  reinterpret_cast<const unsigned char*>(key.constData()), nullptr,
                                  encrypt ? 1 : 0) != 1) {
        return core::fail(QStringLiteral("A token nem fejthető vissza."),
                          QStringLiteral("cipher init"));
    }
    // The extra 32 bytes leave room for the padding block that encryption adds. A 32-byte input
    // comes out as 48 bytes.
    QByteArray out(in.size() + 32, '\0');
    int written = 0;
    int last = 0;
    // A final step that fails, usually from bad padding when a wrong key or token is used for
    // decryption, becomes an Error.
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                         reinterpret_cast<const unsigned char*>(in.constData()),
                         static_cast<int>(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written,
                           &last) != 1) {
        return core::fail(
            QStringLiteral("A token nem fejthető vissza: hibás cserekulcs vagy token."),
            QStringLiteral("cipher final"));
    }
    // Cut to the bytes actually produced by the update and final steps.
    out.truncate(written + last);
    return out;
}

}  // namespace

QString sha512Hex(const QByteArray& data) {
    return digestHex(EVP_sha512(), data);
}
QString sha3_512Hex(const QByteArray& data) {
    return digestHex(EVP_sha3_512(), data);
}

// Seconds only, with no separators, unlike timestampText(), which adds milliseconds for the XML
// header.
QString signatureTime(const QDateTime& timestamp) {
    return timestamp.toUTC().toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString requestSignature(const QString& requestId, const QDateTime& timestamp,
                         const QString& signKey, const QList<SignedItem>& items) {
    // With no items the signature is just SHA3-512 over id, time and key. That is the form
    // simpleSignature() uses.
    QByteArray base = (requestId + signatureTime(timestamp) + signKey).toUtf8();
    QByteArray one;
    for (const SignedItem& item : items) {
        one = item.operation.toUtf8();
        one.append(item.base64Data);
        // Each item adds the upper-case hex hash of its operation followed by its Base64 data, in
        // list order, so reordering the items changes the signature.
        base.append(sha3_512Hex(one).toLatin1());
    }
    return sha3_512Hex(base);
}

core::Result<QByteArray> decodeExchangeToken(const QByteArray& base64Token,
                                             const QByteArray& exchangeKey) {
    // Surrounding whitespace is trimmed, and any invalid Base64 character makes decoding fail
    // rather than be skipped.
    const auto raw = QByteArray::fromBase64Encoding(base64Token.trimmed(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (!raw) {
        return core::fail(QStringLiteral("A token nem fejthető vissza: nem Base64."));
    }
    return aes128Ecb(*raw, exchangeKey, false);
}

core::Result<QByteArray> encodeExchangeToken(const QByteArray& token,
                                             const QByteArray& exchangeKey) {
    // An error from the cipher, such as a wrong key length, is passed on unchanged.
    const auto sealed = aes128Ecb(token, exchangeKey, true);
    if (!sealed) {
        return sealed;
    }
    return sealed->toBase64();
}

}  // namespace tarvo::onlinereport
