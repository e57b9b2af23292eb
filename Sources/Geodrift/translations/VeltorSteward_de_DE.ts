<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>LumoNdsHeaderWidget</name>
    <message>
        <source>Map updates</source>
        <translation>Kartenaktualisierungen</translation>
    </message>
    <message>
        <source>Installed maps</source>
        <translation>Installierte Karten</translation>
    </message>
    <message>
        <source>Add maps</source>
        <translation>Karten hinzufügen</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Connect USB stick</source>
        <translation>USB-Stick anschließen</translation>
    </message>
    <message>
        <source>Checking data on USB stick</source>
        <translation>Daten auf dem USB-Stick werden geprüft</translation>
    </message>
    <message>
        <source>Connect USB to your vehicle</source>
        <translation>USB-Stick mit dem Fahrzeug verbinden</translation>
    </message>
    <message>
        <source>Reinstall the application</source>
        <translation>Anwendung neu installieren</translation>
    </message>
    <message>
        <source>Can&apos;t read USB stick</source>
        <translation>USB-Stick kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>Please check your internet connection</source>
        <translation>Bitte prüfen Sie Ihre Internetverbindung</translation>
    </message>
    <message>
        <source>Can&apos;t write USB stick</source>
        <translation>USB-Stick kann nicht beschrieben werden</translation>
    </message>
    <message>
        <source>The USB stick was removed while the system was accessing it</source>
        <translation>Der USB-Stick wurde entfernt, während das System darauf zugriff</translation>
    </message>
    <message>
        <source>Checking for map updates</source>
        <translation>Suche nach Kartenaktualisierungen</translation>
    </message>
    <message>
        <source>No maps installed</source>
        <translation>Keine Karten installiert</translation>
    </message>
    <message>
        <source>Full map update required</source>
        <translation>Vollständige Kartenaktualisierung erforderlich</translation>
    </message>
    <message>
        <source>Updates available</source>
        <translation>Aktualisierungen verfügbar</translation>
    </message>
    <message>
        <source>Updates ready on USB stick</source>
        <translation>Aktualisierungen auf dem USB-Stick bereit</translation>
    </message>
    <message>
        <source>Your vehicle&apos;s navigation system is up to date</source>
        <translation>Das Navigationssystem Ihres Fahrzeugs ist auf dem neuesten Stand</translation>
    </message>
    <message>
        <source>Downloading full map</source>
        <translation>Vollständige Karte wird heruntergeladen</translation>
    </message>
    <message>
        <source>Open application</source>
        <translation>Anwendung öffnen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>NdsFooterWidget</name>
    <message>
        <source>Navigation System</source>
        <translation>Navigationssystem</translation>
    </message>
    <message>
        <source>USB Stick</source>
        <translation>USB-Stick</translation>
    </message>
</context>
<context>
    <name>NdsMapManagementScreen</name>
    <message>
        <source>Manage maps</source>
        <translation>Karten verwalten</translation>
    </message>
    <message>
        <source>Select maps to be deleted from the navigation system</source>
        <translation>Wählen Sie die Karten aus, die aus dem Navigationssystem gelöscht werden sollen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Delete maps</source>
        <translation>Karten löschen</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Delete 1 map</source>
        <translation>1 Karte löschen</translation>
    </message>
    <message>
        <source>Delete %1 maps</source>
        <translation>%1 Karten löschen</translation>
    </message>
    <message>
        <source>Updates ready (%1)</source>
        <translation>Aktualisierungen bereit (%1)</translation>
    </message>
    <message>
        <source>Available updates</source>
        <translation>Verfügbare Aktualisierungen</translation>
    </message>
    <message>
        <source>No updates available</source>
        <translation>Keine Aktualisierungen verfügbar</translation>
    </message>
    <message>
        <source>Installed maps</source>
        <translation>Installierte Karten</translation>
    </message>
    <message>
        <source>No maps available</source>
        <translation>Keine Karten verfügbar</translation>
    </message>
    <message>
        <source>There are no maps installed on your navigation system</source>
        <translation>Auf Ihrem Navigationssystem sind keine Karten installiert</translation>
    </message>
    <message>
        <source>Available maps</source>
        <translation>Verfügbare Karten</translation>
    </message>
    <message>
        <source>You have already downloaded all available maps</source>
        <translation>Sie haben bereits alle verfügbaren Karten heruntergeladen</translation>
    </message>
    <message>
        <source>Full map reset &amp; update</source>
        <translation>Karte vollständig zurücksetzen &amp; aktualisieren</translation>
    </message>
    <message>
        <source>Accessing information on the USB stick</source>
        <translation>Zugriff auf Informationen auf dem USB-Stick</translation>
    </message>
    <message>
        <source>Map updates ready to be installed on the navigation system</source>
        <translation>Kartenaktualisierungen bereit zur Installation im Navigationssystem</translation>
    </message>
    <message>
        <source>Please do not disconnect your USB stick from the computer</source>
        <translation>Bitte trennen Sie Ihren USB-Stick nicht vom Computer</translation>
    </message>
    <message>
        <source>To complete installation of updates, connect your USB stick to your vehicle and follow the
instructions on the display.</source>
        <translation>Um die Installation der Aktualisierungen abzuschließen, verbinden Sie Ihren USB-Stick mit Ihrem Fahrzeug und folgen Sie den
Anweisungen auf dem Display.</translation>
    </message>
    <message>
        <source>%1 free of %2</source>
        <translation>%1 frei von %2</translation>
    </message>
</context>
<context>
    <name>NdsMessageScreen</name>
    <message>
        <source>This is a LARGE download (%1) that will reset and update your whole map to the latest version, including all latest updates.</source>
        <translation>Dies ist ein GROSSER Download (%1), der Ihre gesamte Karte zurücksetzt und auf die neueste Version einschließlich aller aktuellen Aktualisierungen bringt.</translation>
    </message>
    <message>
        <source>You are not connected to the internet. Please ensure you have internet access to resume your download.</source>
        <translation>Sie sind nicht mit dem Internet verbunden. Bitte stellen Sie sicher, dass Sie Internetzugang haben, um Ihren Download fortzusetzen.</translation>
    </message>
    <message>
        <source>Not enough space available on the USB stick. Create some free space to continue using this application.</source>
        <translation>Auf dem USB-Stick ist nicht genügend Speicherplatz verfügbar. Schaffen Sie freien Speicherplatz, um diese Anwendung weiter zu verwenden.</translation>
    </message>
    <message>
        <source>Full map reset &amp; update</source>
        <translation>Karte vollständig zurücksetzen &amp; aktualisieren</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Full map update required</source>
        <translation>Vollständige Kartenaktualisierung erforderlich</translation>
    </message>
    <message>
        <source>%1
Downloading - %2%
%3 of %4</source>
        <translation>%1
Wird heruntergeladen – %2 %
%3 von %4</translation>
    </message>
    <message>
        <source>Connection lost</source>
        <translation>Verbindung unterbrochen</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>USB stick too small</source>
        <translation>USB-Stick zu klein</translation>
    </message>
    <message>
        <source>The USB stick does not have enough memory to perform a full map reset.
Please insert a suitable USB stick to your head unit and try again.
(Update size: %1)</source>
        <translation>Der USB-Stick hat nicht genügend Speicher, um die Karte vollständig zurückzusetzen.
Bitte verwenden Sie einen geeigneten USB-Stick für Ihr Navigationssystem und versuchen Sie es erneut.
(Größe der Aktualisierung: %1)</translation>
    </message>
    <message>
        <source>Manage maps</source>
        <translation>Karten verwalten</translation>
    </message>
    <message>
        <source>USB stick full</source>
        <translation>USB-Stick voll</translation>
    </message>
    <message>
        <source>Head unit full</source>
        <translation>Navigationssystem voll</translation>
    </message>
    <message>
        <source>Your navigation system&apos;s memory is full. You can make some space by
 removing some of the currently installed maps or updates.</source>
        <translation>Der Speicher Ihres Navigationssystems ist voll. Sie können Platz schaffen, indem Sie
 einige der installierten Karten oder Aktualisierungen entfernen.</translation>
    </message>
    <message>
        <source>Stop download?</source>
        <translation>Download beenden?</translation>
    </message>
    <message>
        <source>This download is quite large. Are you sure you want to stop it?</source>
        <translation>Dieser Download ist ziemlich groß. Möchten Sie ihn wirklich beenden?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Discard update?</source>
        <translation>Aktualisierung verwerfen?</translation>
    </message>
    <message>
        <source>This will discard the map update from your USB stick. You will have to download it again if you want to install the update later on.
Are you sure that you want to discard this map?</source>
        <translation>Dadurch wird die Kartenaktualisierung von Ihrem USB-Stick entfernt. Sie müssen sie erneut herunterladen, wenn Sie die Aktualisierung später installieren möchten.
Möchten Sie diese Karte wirklich verwerfen?</translation>
    </message>
    <message>
        <source>You have unsaved changes</source>
        <translation>Sie haben ungespeicherte Änderungen</translation>
    </message>
    <message>
        <source>You have unsaved changes. Closing the settings window will discard the changes.</source>
        <translation>Sie haben ungespeicherte Änderungen. Wenn Sie das Einstellungsfenster schließen, werden die Änderungen verworfen.</translation>
    </message>
    <message>
        <source>Yes, discard</source>
        <translation>Ja, verwerfen</translation>
    </message>
    <message>
        <source>No, go back</source>
        <translation>Nein, zurück</translation>
    </message>
    <message>
        <source>Full map download failed</source>
        <translation>Download der vollständigen Karte fehlgeschlagen</translation>
    </message>
    <message>
        <source>Something went wrong downloading the full map. Eject and re-insert the USB stick and try downloading the full map again.</source>
        <translation>Beim Herunterladen der vollständigen Karte ist ein Fehler aufgetreten. Werfen Sie den USB-Stick aus, stecken Sie ihn wieder ein und laden Sie die vollständige Karte erneut herunter.</translation>
    </message>
    <message>
        <source>Quit application</source>
        <translation>Anwendung beenden</translation>
    </message>
    <message>
        <source>The USB stick is in use. If you quit, you must connect the USB stick to your vehicle again to recover your vehicle&apos;s map information. If you click No, you return to the application.</source>
        <translation>Der USB-Stick wird verwendet. Wenn Sie die Anwendung beenden, müssen Sie den USB-Stick erneut mit Ihrem Fahrzeug verbinden, um die Karteninformationen Ihres Fahrzeugs wiederherzustellen. Wenn Sie auf Nein klicken, kehren Sie zur Anwendung zurück.</translation>
    </message>
</context>
<context>
    <name>NdsPopupDialog</name>
    <message>
        <source>Not connected</source>
        <translation>Nicht verbunden</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>Not ready</source>
        <translation>Nicht bereit</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>See help</source>
        <translation>Hilfe anzeigen</translation>
    </message>
    <message>
        <source>Manage maps</source>
        <translation>Karten verwalten</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Full map download in progress</source>
        <translation>Download der vollständigen Karte läuft</translation>
    </message>
    <message>
        <source>Connect a USB stick to your computer to use the %1. It must contain the update information from your vehicle.</source>
        <translation>Schließen Sie einen USB-Stick an Ihren Computer an, um %1 zu verwenden. Er muss die Aktualisierungsinformationen Ihres Fahrzeugs enthalten.</translation>
    </message>
    <message>
        <source>Checking your USB stick. Please wait. Please do not disconnect your USB stick.</source>
        <translation>Ihr USB-Stick wird geprüft. Bitte warten. Bitte entfernen Sie den USB-Stick nicht.</translation>
    </message>
    <message>
        <source>Connect your USB stick to your vehicle to load update information.</source>
        <translation>Schließen Sie Ihren USB-Stick an Ihr Fahrzeug an, um die Aktualisierungsinformationen zu laden.</translation>
    </message>
    <message>
        <source>Something is wrong with the configuration file on your computer. REINSTALL TOOL?</source>
        <translation>Mit der Konfigurationsdatei auf Ihrem Computer stimmt etwas nicht. ANWENDUNG NEU INSTALLIEREN?</translation>
    </message>
    <message>
        <source>Something has gone wrong. Please connect the USB stick to your vehicle again.</source>
        <translation>Etwas ist schiefgelaufen. Bitte schließen Sie den USB-Stick erneut an Ihr Fahrzeug an.</translation>
    </message>
    <message>
        <source>We cannot check for updates without an internet connection. Please check if your computer is connected to the internet.</source>
        <translation>Ohne Internetverbindung kann nicht nach Aktualisierungen gesucht werden. Bitte prüfen Sie, ob Ihr Computer mit dem Internet verbunden ist.</translation>
    </message>
    <message>
        <source>Not enough space available on the USB stick. Create some free space to continue using this application.</source>
        <translation>Auf dem USB-Stick ist nicht genug Speicherplatz frei. Schaffen Sie freien Speicherplatz, um diese Anwendung weiter zu verwenden.</translation>
    </message>
    <message>
        <source>The USB stick has been removed while the system was still accessing it. This may have resulted in corrupted data.</source>
        <translation>Der USB-Stick wurde entfernt, während das System noch darauf zugegriffen hat. Dadurch können Daten beschädigt worden sein.</translation>
    </message>
    <message>
        <source>I understand</source>
        <translation>Verstanden</translation>
    </message>
    <message>
        <source>Checking for available map updates. Please do not disconnect your USB stick.</source>
        <translation>Es wird nach verfügbaren Kartenaktualisierungen gesucht. Bitte entfernen Sie den USB-Stick nicht.</translation>
    </message>
    <message>
        <source>No maps installed</source>
        <translation>Keine Karten installiert</translation>
    </message>
    <message>
        <source>There are no maps installed on your vehicle&apos;s navigation system. Click on the link below to get maps.</source>
        <translation>Im Navigationssystem Ihres Fahrzeugs sind keine Karten installiert. Klicken Sie auf den Link unten, um Karten zu erhalten.</translation>
    </message>
    <message>
        <source>Full map update required</source>
        <translation>Vollständige Kartenaktualisierung erforderlich</translation>
    </message>
    <message>
        <source>Update full map</source>
        <translation>Vollständige Karte aktualisieren</translation>
    </message>
    <message>
        <source>Updates available:</source>
        <translation>Verfügbare Aktualisierungen:</translation>
    </message>
    <message>
        <source>Updates ready</source>
        <translation>Aktualisierungen bereit</translation>
    </message>
    <message>
        <source>This USB stick already contains map updates. Please connect it to your vehicle to transfer the map updates to your navigation system.</source>
        <translation>Dieser USB-Stick enthält bereits Kartenaktualisierungen. Bitte schließen Sie ihn an Ihr Fahrzeug an, um die Kartenaktualisierungen auf Ihr Navigationssystem zu übertragen.</translation>
    </message>
    <message>
        <source>Your navigation system is up to date</source>
        <translation>Ihr Navigationssystem ist auf dem neuesten Stand</translation>
    </message>
    <message>
        <source>USB stick</source>
        <translation>USB-Stick</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>NdsPreferencesScreen</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Start %APPNAME% when the computer starts (recommended)</source>
        <translation>%APPNAME% beim Start des Computers starten (empfohlen)</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Sprache:</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save settings</source>
        <translation>Einstellungen speichern</translation>
    </message>
    <message>
        <source>Version %CURRENTVERSION%</source>
        <translation>Version %CURRENTVERSION%</translation>
    </message>
    <message>
        <source>Terms and Conditions</source>
        <translation>Allgemeine Geschäftsbedingungen</translation>
    </message>
    <message>
        <source>Veltor software that fall under open source licenses</source>
        <translation>Veltor-Software, die unter Open-Source-Lizenzen fällt</translation>
    </message>
    <message>
        <source>Copyright notices applicable to the use of Veltor’s map data</source>
        <translation>Urheberrechtshinweise zur Nutzung der Kartendaten von Veltor</translation>
    </message>
</context>
<context>
    <name>OstrandNdsHeaderWidget</name>
    <message>
        <source>Map updates</source>
        <translation>Kartenaktualisierungen</translation>
    </message>
    <message>
        <source>Installed maps</source>
        <translation>Installierte Karten</translation>
    </message>
    <message>
        <source>Add maps</source>
        <translation>Karten hinzufügen</translation>
    </message>
</context>
<context>
    <name>QRTNdsHeaderWidget</name>
    <message>
        <source>Map updates</source>
        <translation>Kartenaktualisierungen</translation>
    </message>
    <message>
        <source>Installed maps</source>
        <translation>Installierte Karten</translation>
    </message>
    <message>
        <source>Add maps</source>
        <translation>Karten hinzufügen</translation>
    </message>
</context>
<context>
    <name>TableViewMapRow</name>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Version %1   |   %2</source>
        <translation>Version %1   |   %2</translation>
    </message>
    <message>
        <source>State Unknown</source>
        <translation>Status unbekannt</translation>
    </message>
    <message>
        <source>Download complete</source>
        <translation>Download abgeschlossen</translation>
    </message>
    <message>
        <source>Downloading update</source>
        <translation>Aktualisierung wird heruntergeladen</translation>
    </message>
    <message>
        <source>Pending deletion</source>
        <translation>Löschen ausstehend</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Add map</source>
        <translation>Karte hinzufügen</translation>
    </message>
    <message>
        <source>Discard new map</source>
        <translation>Neue Karte verwerfen</translation>
    </message>
    <message>
        <source>Cancel deletion</source>
        <translation>Löschen abbrechen</translation>
    </message>
    <message>
        <source>Cancel update</source>
        <translation>Aktualisierung abbrechen</translation>
    </message>
    <message>
        <source>Full map reset &amp; update - %1</source>
        <translation>Karte vollständig zurücksetzen &amp; aktualisieren – %1</translation>
    </message>
    <message>
        <source>Use map</source>
        <translation>Karte verwenden</translation>
    </message>
    <message>
        <source>Reset map</source>
        <translation>Karte zurücksetzen</translation>
    </message>
</context>
<context>
    <name>ZephNdsHeaderWidget</name>
    <message>
        <source>Map updates</source>
        <translation>Kartenaktualisierungen</translation>
    </message>
    <message>
        <source>Installed maps</source>
        <translation>Installierte Karten</translation>
    </message>
    <message>
        <source>Add maps</source>
        <translation>Karten hinzufügen</translation>
    </message>
</context>
<context>
    <name>global</name>
    <message>
        <source>New version Updates available</source>
        <translation>Neue Version verfügbar</translation>
    </message>
    <message>
        <source>Mandatory Software Updates available</source>
        <translation>Erforderliche Software-Aktualisierungen verfügbar</translation>
    </message>
    <message>
        <source>Software Updates available</source>
        <translation>Software-Aktualisierungen verfügbar</translation>
    </message>
    <message>
        <source>There are mandatory updates available for your application. In order for the application to continue working you must update it by visiting and downloading the latest application from the %1 portal.</source>
        <translation>Für Ihre Anwendung sind erforderliche Aktualisierungen verfügbar. Damit die Anwendung weiter funktioniert, müssen Sie sie aktualisieren, indem Sie die neueste Anwendung über das Portal %1 herunterladen.</translation>
    </message>
    <message>
        <source>There are updates available for your application. You can update it by visiting and downloading the latest application from the %1 portal.</source>
        <translation>Für Ihre Anwendung sind Aktualisierungen verfügbar. Sie können sie aktualisieren, indem Sie die neueste Anwendung über das Portal %1 herunterladen.</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Herunterladen</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>Get the latest Version of the %1 Application</source>
        <translation>Holen Sie sich die neueste Version der Anwendung %1</translation>
    </message>
    <message>
        <source>Tool Update</source>
        <translation>Anwendung aktualisieren</translation>
    </message>
</context>
<context>
    <name>string_utilities</name>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>TB</source>
        <translation>TB</translation>
    </message>
</context>
</TS>
