<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="he_IL">
<context>
    <name>LumoNdsHeaderWidget</name>
    <message>
        <source>Map updates</source>
        <translation>עדכוני מפות</translation>
    </message>
    <message>
        <source>Installed maps</source>
        <translation>מפות מותקנות</translation>
    </message>
    <message>
        <source>Add maps</source>
        <translation>הוספת מפות</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Exit</source>
        <translation>יציאה</translation>
    </message>
    <message>
        <source>Connect USB stick</source>
        <translation>חברו את כונן ה-USB</translation>
    </message>
    <message>
        <source>Checking data on USB stick</source>
        <translation>בודק את הנתונים בכונן ה-USB</translation>
    </message>
    <message>
        <source>Connect USB to your vehicle</source>
        <translation>חברו את כונן ה-USB לרכב</translation>
    </message>
    <message>
        <source>Reinstall the application</source>
        <translation>התקינו את היישום מחדש</translation>
    </message>
    <message>
        <source>Can&apos;t read USB stick</source>
        <translation>לא ניתן לקרוא את כונן ה-USB</translation>
    </message>
    <message>
        <source>Please check your internet connection</source>
        <translation>בדקו את החיבור לאינטרנט</translation>
    </message>
    <message>
        <source>Can&apos;t write USB stick</source>
        <translation>לא ניתן לכתוב לכונן ה-USB</translation>
    </message>
    <message>
        <source>The USB stick was removed while the system was accessing it</source>
        <translation>כונן ה-USB הוסר בזמן שהמערכת ניגשה אליו</translation>
    </message>
    <message>
        <source>Checking for map updates</source>
        <translation>מחפש עדכוני מפות</translation>
    </message>
    <message>
        <source>No maps installed</source>
        <translation>לא מותקנות מפות</translation>
    </message>
    <message>
        <source>Full map update required</source>
        <translation>נדרש עדכון מפה מלא</translation>
    </message>
    <message>
        <source>Updates available</source>
        <translation>יש עדכונים זמינים</translation>
    </message>
    <message>
        <source>Updates ready on USB stick</source>
        <translation>העדכונים מוכנים בכונן ה-USB</translation>
    </message>
    <message>
        <source>Your vehicle&apos;s navigation system is up to date</source>
        <translation>מערכת הניווט ברכב שלך מעודכנת</translation>
    </message>
    <message>
        <source>Downloading full map</source>
        <translation>מוריד מפה מלאה</translation>
    </message>
    <message>
        <source>Open application</source>
        <translation>פתיחת היישום</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>הגדרות</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>יציאה</translation>
    </message>
</context>
<context>
    <name>NdsFooterWidget</name>
    <message>
        <source>Navigation System</source>
        <translation>מערכת ניווט</translation>
    </message>
    <message>
        <source>USB Stick</source>
        <translation>כונן USB</translation>
    </message>
</context>
<context>
    <name>NdsMapManagementScreen</name>
    <message>
        <source>Manage maps</source>
        <translation>ניהול מפות</translation>
    </message>
    <message>
        <source>Select maps to be deleted from the navigation system</source>
        <translation>בחרו מפות למחיקה ממערכת הניווט</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>ביטול</translation>
    </message>
    <message>
        <source>Delete maps</source>
        <translation>מחיקת מפות</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>המשך</translation>
    </message>
    <message>
        <source>Delete 1 map</source>
        <translation>מחיקת מפה אחת</translation>
    </message>
    <message>
        <source>Delete %1 maps</source>
        <translation>מחיקת %1 מפות</translation>
    </message>
</context>
<context>
    <name>OstrandNdsHeaderWidget</name>
    <message>
        <source>Map updates</source>
        <translation>עדכוני מפות</translation>
    </message>
    <message>
        <source>Installed maps</source>
        <translation>מפות מותקנות</translation>
    </message>
    <message>
        <source>Add maps</source>
        <translation>הוספת מפות</translation>
    </message>
</context>
<context>
    <name>QRTNdsHeaderWidget</name>
    <message>
        <source>Map updates</source>
        <translation>עדכוני מפות</translation>
    </message>
    <message>
        <source>Installed maps</source>
        <translation>מפות מותקנות</translation>
    </message>
    <message>
        <source>Add maps</source>
        <translation>הוספת מפות</translation>
    </message>
</context>
<context>
    <name>ZephNdsHeaderWidget</name>
    <message>
        <source>Map updates</source>
        <translation>עדכוני מפות</translation>
    </message>
    <message>
        <source>Installed maps</source>
        <translation>מפות מותקנות</translation>
    </message>
    <message>
        <source>Add maps</source>
        <translation>הוספת מפות</translation>
    </message>
</context>
<context>
    <name>global</name>
    <message>
        <source>New version Updates available</source>
        <translation>גרסה חדשה זמינה</translation>
    </message>
</context>
<context>
    <name>string_utilities</name>
    <message>
        <source>B</source>
        <translation>בתים</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>ק״ב</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>מ״ב</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>ג״ב</translation>
    </message>
    <message>
        <source>TB</source>
        <translation>ט״ב</translation>
    </message>
</context>
</TS>
