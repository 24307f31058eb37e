#pragma once
// The client side of gdb's remote serial protocol over a loopback TCP
// connection: packets "$data#cc" with their checksum, acknowledged with
// "+". Requests are sent one at a time in order; each gets its reply in
// its callback. A resume ("c", "s") answers only when the program stops or
// ends: that reply comes as the signal stopped.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QQueue>

#include <cstdint>
#include <functional>

class QTcpSocket;

class GdbClient : public QObject {
    Q_OBJECT
public:
    using Reply = std::function<void(const QByteArray&)>;

    explicit GdbClient(QObject* parent = nullptr);

    void connectTo(quint16 port);
    bool isConnected() const;
    void close();

    // A request and what to do with its reply.
    void request(const QByteArray& packet, Reply reply = {});
    // "c" or "s": the stop reply comes as stopped().
    void resume(const QByteArray& packet);
    // The interrupt byte: a running program stops (with a stop reply).
    void interrupt();
    // "k": ends the program; no reply is awaited.
    void kill();

    void readMemory(uint32_t address, uint32_t length, std::function<void(bool, QByteArray)> done);
    // The registers of a "g" reply in i386 order: eax ecx edx ebx esp ebp
    // esi edi eip eflags ...
    enum Register { Eax, Ecx, Edx, Ebx, Esp, Ebp, Esi, Edi, Eip, Eflags, RegisterCount };
    void readRegisters(std::function<void(bool, QList<uint32_t>)> done);

    // The frame of a packet: "$" data "#" two hex digits of the sum mod 256.
    static QByteArray frame(const QByteArray& data);
    // A little-endian 32-bit value from 8 hex digits at offset of text.
    static uint32_t hexWord(const QByteArray& text, int offset);

signals:
    void connected();
    void stopped(const QByteArray& reply);
    // The connection ended (the program's end, or dosvm went away).
    void disconnected();

private:
    struct Pending {
        QByteArray packet;
        Reply reply;
        bool resume = false;
    };
    void sendNext();
    void readIncoming();
    void deliver(const QByteArray& data);

    QTcpSocket* m_socket;
    QQueue<Pending> m_queue;
    bool m_waiting = false;   // the head of the queue has been sent
    QByteArray m_in;
};
