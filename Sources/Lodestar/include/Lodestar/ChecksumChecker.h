#pragma once

#include <Lodestar/LodestarExport.h>

#include <QObject>
#include <QString>

#include <functional>

// The checksum file "CHECKSUMS.MD5" in the stick's update folder S/VeltorNDSUpdate: one line per
// file of the folder (regular, not hidden, in every sub-folder, every file named CHECKSUMS.MD5
// left out, and the temporaries our writers leave when they are killed), in the order of the
// recursive walk, each the MD5 in lower-case hexadecimal, two blanks, "./", the path relative to
// the folder ("/" between names, UTF-8) and a line feed. `md5sum -c` reads it.
//
// Writes the file from scratch, replaces one entry, and verifies a folder against it (the one
// verifier of a stick: the application checks every stick with Verify). The file is
// replaced whole (written beside it, every write and the sync checked, then renamed), so a full or
// pulled stick leaves the previous file as it was and the answer is false. A stick path given
// relative is taken against the current folder when the object is made.
// Used on one thread at a time; CheckFiles moves the work to the object's own thread.
class LODESTAR_API ChecksumChecker : public QObject
{
    Q_OBJECT

public:
    // Asked between chunks, possibly from several hashing threads at once: true stops the work.
    using Cancelled = std::function<bool()>;

    // What Verify found.
    enum class Verification
    {
        // Every file the checksum file covers is listed with its digest, every listed file exists.
        Valid,
        // The stick has no update folder that can be entered.
        NoUpdateFolder,
        // Anything else: no readable checksum file, a file unlisted, missing, unreadable or with
        // another digest, a line that reads as no entry, or something in the folder that is no
        // regular file (a link, a FIFO, a device).
        Mismatch,
        // The work was told to stop.
        Cancelled,
    };

    // aRoot: the stick path S.
    explicit ChecksumChecker(const QString& aRoot);
    ~ChecksumChecker() override;

    // Writes the whole file anew. False, with the old file left in place, when the update folder
    // does not exist, a file cannot be read (never an empty digest), a name cannot be written in
    // the format (a line break in it), or the file cannot be written; the reason is logged.
    bool CreateChecksumsFile();
    // The same, giving up without writing once aCancelled answers true.
    bool CreateChecksumsFile(const Cancelled& aCancelled);

    // Replaces the entry of one file (aRelativePath below the update folder) in the existing file:
    // drops every line that contains "./" + aRelativePath anywhere and appends the file's new line.
    // False, changing nothing, without an existing file or when the file cannot be read or the
    // checksum file not be written.
    bool GenerateInExistingFile(const QString& aRelativePath);

    // Verifies the update folder against the checksum file, several files read at once, on the
    // calling thread. The file is read as the format's readers do: each line trimmed and split at
    // runs of white space into the digest (lower-case, compared exactly) and the path, a leading
    // "./" taken off, paths compared exactly (letter case too), the first of repeated paths
    // counting. Stops at the first mismatch. Never opens a link, a FIFO or a device (each one is a
    // mismatch), a checksum file over 64 MiB or a line over 8 KiB (a mismatch too). Gives up with
    // Cancelled once aCancelled answers true (asked every few thousand lines of the checksum file,
    // at every file of the walk and between chunks of 1 MiB), and answers Cancelled whenever
    // aCancelled answers true at the end.
    Verification Verify(const Cancelled& aCancelled = Cancelled()) const;

    // Verify on this object's thread; the answer (Valid or not) comes only through FilesChecked.
    void CheckFiles();

signals:
    void FilesChecked(bool aResult);

private slots:
    // Every listed file exists with the listed digest and every file of the folder is listed.
    void CheckFilesInternal();

private:
    QString UpdateFolder() const;
    QString ChecksumFilePath() const;

    QString iRoot;
};
