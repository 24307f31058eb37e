/*
 * Sends packets one at a time and matches replies to them by order alone. request and resume
 * append to a queue, and sendNext sends its head when no answer is awaited. readIncoming cuts
 * packets out of the received bytes, acknowledges them and hands the sound ones to deliver, which
 * closes the head entry and sends the next. The interrupt byte and the kill packet bypass the
 * queue.
 */
#include "Debug/gdbclient.h"

#include <QHostAddress>
#include <QTcpSocket>

GdbClient::GdbClient(QObject* parent) : QObject(parent), m_socket(new QTcpSocket(this)) {
    connect(m_socket, &QTcpSocket::connected, this, &GdbClient::connected);
    connect(m_socket, &QTcpSocket::readyRead, this, &GdbClient::readIncoming);
    connect(m_socket, &QTcpSocket::disconnected, this, &GdbClient::disconnected);
    // A connect attempt that fails was never connected, so the socket emits no disconnected of its
    // own; it is reported here.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            emit disconnected();
    });
}

void GdbClient::connectTo(quint16 port) {
    m_socket->abort();   // the last session's connection, if it is still closing
    m_in.clear();
    m_socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
}

bool GdbClient::isConnected() const {
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void GdbClient::close() {
    // What is written (a last "k") still goes out before the connection ends.
    m_queue.clear();
    m_waiting = false;
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->disconnectFromHost();
    else
        m_socket->abort();
}

QByteArray GdbClient::frame(const QByteArray& data) {
    unsigned sum = 0;
    for (char c : data)
        sum += static_cast<unsigned char>(c);
    // For m1000,4 the sum is 0x18e, so the packet is $m1000,4#8e. A sum byte below 16 needs the
    // padding to keep two digits.
    return '$' + data + '#' + QByteArray::number(sum & 0xFF, 16).rightJustified(2, '0');
}

uint32_t GdbClient::hexWord(const QByteArray& text, int offset) {
    // The last byte of the text is the highest and is taken first: 78563412 gives 0x12345678.
    uint32_t value = 0;
    for (int b = 3; b >= 0; --b)
        value = value << 8 | text.mid(offset + 2 * b, 2).toUInt(nullptr, 16);
    return value;
}

void GdbClient::request(const QByteArray& packet, Reply reply) {
    m_queue.enqueue(Pending{packet, std::move(reply), false});
    sendNext();
}

void GdbClient::resume(const QByteArray& packet) {
    m_queue.enqueue(Pending{packet, {}, true});
    sendNext();
}

void GdbClient::interrupt() {
    // Sent bare, outside the queue, because its head may be the very resume that is waiting; the
    // stop reply then completes that entry.
    m_socket->write("\x03", 1);
}

void GdbClient::kill() {
    m_queue.clear();
    m_waiting = false;
    m_socket->write(frame("k"));
    m_socket->flush();
}

void GdbClient::sendNext() {
    // A packet queued before the connection stands stays queued until a later request, resume or
    // reply calls this again.
    if (m_waiting || m_queue.isEmpty() || !isConnected())
        return;
    m_waiting = true;
    m_socket->write(frame(m_queue.head().packet));
}

void GdbClient::readIncoming() {
    m_in += m_socket->readAll();
    for (;;) {
        // Acknowledgements and noise before a packet are passed over.
        const qsizetype start = m_in.indexOf('$');
        if (start < 0) {
            m_in.clear();
            return;
        }
        const qsizetype hash = m_in.indexOf('#', start);
        // A packet that lacks its end or a checksum digit is kept from the $ on until more bytes
        // come.
        if (hash < 0 || m_in.size() < hash + 3) {
            m_in.remove(0, start);
            return;
        }
        const QByteArray data = m_in.mid(start + 1, hash - start - 1);
        const bool sound = frame(data).right(2) == m_in.mid(hash + 1, 2).toLower();
        m_in.remove(0, hash + 3);
        // A minus asks for the packet again; the request stays at the head meanwhile.
        m_socket->write(sound ? "+" : "-");
        if (sound)
            deliver(data);
    }
}

void GdbClient::deliver(const QByteArray& data) {
    if (!m_waiting || m_queue.isEmpty()) {
        // A stop nobody asked for (after the interrupt byte).
        emit stopped(data);
        return;
    }
    // The entry is gone and m_waiting is down before the callback runs, since the callback may
    // send requests itself.
    const Pending done = m_queue.dequeue();
    m_waiting = false;
    if (done.resume)
        emit stopped(data);
    else if (done.reply)
        done.reply(data);
    sendNext();
}

void GdbClient::readMemory(uint32_t address, uint32_t length,
                           std::function<void(bool, QByteArray)> done) {
    request("m" + QByteArray::number(address, 16) + ',' + QByteArray::number(length, 16),
            [done](const QByteArray& reply) {
                if (reply.startsWith('E') || reply.size() % 2)
                    return done(false, {});
                done(true, QByteArray::fromHex(reply));
            });
}

void GdbClient::readRegisters(std::function<void(bool, QList<uint32_t>)> done) {
    request("g", [done](const QByteArray& reply) {
        QList<uint32_t> regs;
        // Ten registers of eight digits need 80 characters; what follows them is ignored.
        if (reply.size() < RegisterCount * 8 || reply.startsWith('E'))
            return done(false, regs);
        for (int r = 0; r < RegisterCount; ++r)
            regs.append(hexWord(reply, r * 8));
        done(true, regs);
    });
}
