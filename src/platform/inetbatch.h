#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>
#include <stdexcept>

// What the transfer control shares with the pieces it is built from: the
// error every transfer throws, and the work of a batch of fetches. Inet, its
// batches (Fetches) and the requests under both (CurlTransfer) include this;
// it includes none of them.
namespace platform {

class InetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The work of an Inet::OpenURLs: the addresses to fetch, and where their
// bodies go. Fetches are numbered from 0 in the order next() handed them out.
class InetBatch {
public:
    virtual ~InetBatch() = default;
    // The next address, or none when there are no more. Asked for as places
    // free up, so while earlier fetches still run.
    virtual std::optional<QString> next() = 0;
    // Body bytes of fetch n as they arrive, from inside the transfer.
    virtual void write(qint64 n, QByteArrayView bytes) = 0;
    // Fetch n is whole. Comes in the order of n: never before every fetch
    // before it is whole and done.
    virtual void done(qint64 n) = 0;
    // Body bytes of all the fetches so far, now and then, through the event
    // queue (never from inside a transfer).
    virtual void arrived(qint64 /*bytes*/) {}
};

}  // namespace platform
