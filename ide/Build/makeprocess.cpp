#include "Build/makeprocess.h"

#include "Build/processtree.h"

#include <QFileInfo>
#include <QProcess>

MakeProcess::MakeProcess(QObject* parent) : QObject(parent) {}

MakeProcess::~MakeProcess() {
    if (isRunning())
        end();
}

bool MakeProcess::start(const QString& program, const QStringList& arguments, bool windowShown,
                        const QString& workingDirectory, QString& error) {
    delete m_process;
    m_process = new QProcess(this);
    m_process->setWorkingDirectory(workingDirectory);
    if (windowShown) {
        // The program shows itself in its window and reads its keys there;
        // its copy of the output on the standard output is of no use to
        // anybody. The driver's own complaints still reach stderr.
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->setStandardInputFile(QProcess::nullDevice());
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    } else {
        m_process->setProcessChannelMode(QProcess::ForwardedChannels);
        m_process->setInputChannelMode(QProcess::ForwardedInputChannel);
    }
    connect(m_process, &QProcess::finished, this, &MakeProcess::finished);
    m_process->start(program, arguments);
    // Only the start is waited for (the program image replaced the fork).
    if (m_process->waitForStarted(-1))
        return true;
    const QFileInfo info(program);
    if (!info.exists())
        error = QStringLiteral("The file does not exist.");
    else if (!info.isExecutable() || info.isDir())
        error = QStringLiteral("The file is not an executable program.");
    else
        error = m_process->errorString();
    delete m_process;
    m_process = nullptr;
    return false;
}

bool MakeProcess::isRunning() const {
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 MakeProcess::processId() const {
    return isRunning() ? m_process->processId() : 0;
}

void MakeProcess::end() {
    if (isRunning())
        ProcessTree::endAll(*m_process);
}
