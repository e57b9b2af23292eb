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
