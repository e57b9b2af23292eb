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
    <message>
        <source>Updates ready (%1)</source>
        <translation>עדכונים מוכנים (%1)</translation>
    </message>
    <message>
        <source>Available updates</source>
        <translation>עדכונים זמינים</translation>
    </message>
    <message>
        <source>No updates available</source>
        <translation>אין עדכונים זמינים</translation>
    </message>
    <message>
        <source>Installed maps</source>
        <translation>מפות מותקנות</translation>
    </message>
    <message>
        <source>No maps available</source>
        <translation>אין מפות זמינות</translation>
    </message>
    <message>
        <source>There are no maps installed on your navigation system</source>
        <translation>אין מפות מותקנות במערכת הניווט שלך</translation>
    </message>
    <message>
        <source>Available maps</source>
        <translation>מפות זמינות</translation>
    </message>
    <message>
        <source>You have already downloaded all available maps</source>
        <translation>כבר הורדת את כל המפות הזמינות</translation>
    </message>
    <message>
        <source>Full map reset &amp; update</source>
        <translation>איפוס ועדכון מלא של המפה</translation>
    </message>
    <message>
        <source>Accessing information on the USB stick</source>
        <translation>מתבצעת גישה למידע בכונן ה-USB</translation>
    </message>
    <message>
        <source>Map updates ready to be installed on the navigation system</source>
        <translation>עדכוני מפות מוכנים להתקנה במערכת הניווט</translation>
    </message>
    <message>
        <source>Please do not disconnect your USB stick from the computer</source>
        <translation>נא לא לנתק את כונן ה-USB מהמחשב</translation>
    </message>
    <message>
        <source>To complete installation of updates, connect your USB stick to your vehicle and follow the
instructions on the display.</source>
        <translation>להשלמת התקנת העדכונים, חברו את כונן ה-USB לרכב ופעלו לפי
ההוראות שעל המסך.</translation>
    </message>
    <message>
        <source>%1 free of %2</source>
        <translation>%1 פנויים מתוך %2</translation>
    </message>
</context>
<context>
    <name>NdsMessageScreen</name>
    <message>
        <source>This is a LARGE download (%1) that will reset and update your whole map to the latest version, including all latest updates.</source>
        <translation>זוהי הורדה גדולה (%1) שתאפס ותעדכן את כל המפה שלך לגרסה העדכנית ביותר, כולל כל העדכונים האחרונים.</translation>
    </message>
    <message>
        <source>You are not connected to the internet. Please ensure you have internet access to resume your download.</source>
        <translation>אינך מחובר לאינטרנט. ודא שיש לך גישה לאינטרנט כדי להמשיך בהורדה.</translation>
    </message>
    <message>
        <source>Not enough space available on the USB stick. Create some free space to continue using this application.</source>
        <translation>אין מספיק מקום פנוי בהתקן ה-USB. פנה מקום כדי להמשיך להשתמש ביישום.</translation>
    </message>
    <message>
        <source>Full map reset &amp; update</source>
        <translation>איפוס ועדכון מלא של המפה</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>המשך</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>ביטול</translation>
    </message>
    <message>
        <source>Full map update required</source>
        <translation>נדרש עדכון מלא של המפה</translation>
    </message>
    <message>
        <source>%1
Downloading - %2%
%3 of %4</source>
        <translation>%1
מוריד - %2%
%3 מתוך %4</translation>
    </message>
    <message>
        <source>Connection lost</source>
        <translation>החיבור אבד</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>נסה שוב</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>סגור</translation>
    </message>
    <message>
        <source>USB stick too small</source>
        <translation>התקן ה-USB קטן מדי</translation>
    </message>
    <message>
        <source>The USB stick does not have enough memory to perform a full map reset.
Please insert a suitable USB stick to your head unit and try again.
(Update size: %1)</source>
        <translation>בהתקן ה-USB אין מספיק זיכרון לאיפוס מלא של המפה.
חבר התקן USB מתאים ליחידה הראשית ונסה שוב.
(גודל העדכון: %1)</translation>
    </message>
    <message>
        <source>Manage maps</source>
        <translation>ניהול מפות</translation>
    </message>
    <message>
        <source>USB stick full</source>
        <translation>התקן ה-USB מלא</translation>
    </message>
    <message>
        <source>Head unit full</source>
        <translation>היחידה הראשית מלאה</translation>
    </message>
    <message>
        <source>Your navigation system&apos;s memory is full. You can make some space by
 removing some of the currently installed maps or updates.</source>
        <translation>הזיכרון של מערכת הניווט שלך מלא. ניתן לפנות מקום על ידי
 הסרת חלק מהמפות או העדכונים המותקנים.</translation>
    </message>
    <message>
        <source>Stop download?</source>
        <translation>לעצור את ההורדה?</translation>
    </message>
    <message>
        <source>This download is quite large. Are you sure you want to stop it?</source>
        <translation>ההורדה הזו גדולה למדי. האם אתה בטוח שברצונך לעצור אותה?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>כן</translation>
    </message>
    <message>
        <source>No</source>
        <translation>לא</translation>
    </message>
    <message>
        <source>Discard update?</source>
        <translation>לבטל את העדכון?</translation>
    </message>
    <message>
        <source>This will discard the map update from your USB stick. You will have to download it again if you want to install the update later on.
Are you sure that you want to discard this map?</source>
        <translation>פעולה זו תמחק את עדכון המפה מהתקן ה-USB. יהיה עליך להוריד אותו שוב אם תרצה להתקין את העדכון מאוחר יותר.
האם אתה בטוח שברצונך לבטל מפה זו?</translation>
    </message>
    <message>
        <source>You have unsaved changes</source>
        <translation>יש לך שינויים שלא נשמרו</translation>
    </message>
    <message>
        <source>You have unsaved changes. Closing the settings window will discard the changes.</source>
        <translation>יש לך שינויים שלא נשמרו. סגירת חלון ההגדרות תבטל את השינויים.</translation>
    </message>
    <message>
        <source>Yes, discard</source>
        <translation>כן, בטל</translation>
    </message>
    <message>
        <source>No, go back</source>
        <translation>לא, חזור</translation>
    </message>
    <message>
        <source>Full map download failed</source>
        <translation>הורדת המפה המלאה נכשלה</translation>
    </message>
    <message>
        <source>Something went wrong downloading the full map. Eject and re-insert the USB stick and try downloading the full map again.</source>
        <translation>משהו השתבש בהורדת המפה המלאה. הוצא את התקן ה-USB, הכנס אותו מחדש ונסה להוריד את המפה המלאה שוב.</translation>
    </message>
    <message>
        <source>Quit application</source>
        <translation>יציאה מהיישום</translation>
    </message>
    <message>
        <source>The USB stick is in use. If you quit, you must connect the USB stick to your vehicle again to recover your vehicle&apos;s map information. If you click No, you return to the application.</source>
        <translation>התקן ה-USB בשימוש. אם תצא, יהיה עליך לחבר שוב את התקן ה-USB לרכב כדי לשחזר את מידע המפות של הרכב. אם תלחץ על לא, תחזור ליישום.</translation>
    </message>
</context>
<context>
    <name>NdsPopupDialog</name>
    <message>
        <source>Not connected</source>
        <translation>לא מחובר</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>מחובר</translation>
    </message>
    <message>
        <source>Not ready</source>
        <translation>לא מוכן</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>שגיאה</translation>
    </message>
    <message>
        <source>See help</source>
        <translation>לעזרה</translation>
    </message>
    <message>
        <source>Manage maps</source>
        <translation>ניהול מפות</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>נסה שוב</translation>
    </message>
    <message>
        <source>Full map download in progress</source>
        <translation>הורדת מפה מלאה מתבצעת</translation>
    </message>
    <message>
        <source>Connect a USB stick to your computer to use the %1. It must contain the update information from your vehicle.</source>
        <translation>חבר התקן USB למחשב כדי להשתמש ב-%1. עליו להכיל את נתוני העדכון מהרכב שלך.</translation>
    </message>
    <message>
        <source>Checking your USB stick. Please wait. Please do not disconnect your USB stick.</source>
        <translation>התקן ה-USB נבדק. אנא המתן. אין לנתק את התקן ה-USB.</translation>
    </message>
    <message>
        <source>Connect your USB stick to your vehicle to load update information.</source>
        <translation>חבר את התקן ה-USB לרכב כדי לטעון את נתוני העדכון.</translation>
    </message>
    <message>
        <source>Something is wrong with the configuration file on your computer. REINSTALL TOOL?</source>
        <translation>קיימת בעיה בקובץ התצורה במחשב שלך. להתקין מחדש את היישום?</translation>
    </message>
    <message>
        <source>Something has gone wrong. Please connect the USB stick to your vehicle again.</source>
        <translation>משהו השתבש. אנא חבר שוב את התקן ה-USB לרכב.</translation>
    </message>
    <message>
        <source>We cannot check for updates without an internet connection. Please check if your computer is connected to the internet.</source>
        <translation>לא ניתן לחפש עדכונים ללא חיבור לאינטרנט. אנא בדוק אם המחשב שלך מחובר לאינטרנט.</translation>
    </message>
    <message>
        <source>Not enough space available on the USB stick. Create some free space to continue using this application.</source>
        <translation>אין מספיק מקום פנוי בהתקן ה-USB. פנה מקום כדי להמשיך להשתמש ביישום.</translation>
    </message>
    <message>
        <source>The USB stick has been removed while the system was still accessing it. This may have resulted in corrupted data.</source>
        <translation>התקן ה-USB הוסר בזמן שהמערכת עדיין ניגשה אליו. ייתכן שהנתונים נפגמו.</translation>
    </message>
    <message>
        <source>I understand</source>
        <translation>הבנתי</translation>
    </message>
    <message>
        <source>Checking for available map updates. Please do not disconnect your USB stick.</source>
        <translation>מתבצע חיפוש עדכוני מפות זמינים. אין לנתק את התקן ה-USB.</translation>
    </message>
    <message>
        <source>No maps installed</source>
        <translation>אין מפות מותקנות</translation>
    </message>
    <message>
        <source>There are no maps installed on your vehicle&apos;s navigation system. Click on the link below to get maps.</source>
        <translation>אין מפות מותקנות במערכת הניווט של הרכב. לחץ על הקישור למטה כדי לקבל מפות.</translation>
    </message>
    <message>
        <source>Full map update required</source>
        <translation>נדרש עדכון מפה מלא</translation>
    </message>
    <message>
        <source>Update full map</source>
        <translation>עדכון מפה מלאה</translation>
    </message>
    <message>
        <source>Updates available:</source>
        <translation>עדכונים זמינים:</translation>
    </message>
    <message>
        <source>Updates ready</source>
        <translation>העדכונים מוכנים</translation>
    </message>
    <message>
        <source>This USB stick already contains map updates. Please connect it to your vehicle to transfer the map updates to your navigation system.</source>
        <translation>התקן ה-USB כבר מכיל עדכוני מפות. אנא חבר אותו לרכב כדי להעביר את עדכוני המפות למערכת הניווט.</translation>
    </message>
    <message>
        <source>Your navigation system is up to date</source>
        <translation>מערכת הניווט שלך מעודכנת</translation>
    </message>
    <message>
        <source>USB stick</source>
        <translation>התקן USB</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>סגור</translation>
    </message>
</context>
<context>
    <name>NdsPreferencesScreen</name>
    <message>
        <source>Settings</source>
        <translation>הגדרות</translation>
    </message>
    <message>
        <source>General</source>
        <translation>כללי</translation>
    </message>
    <message>
        <source>About</source>
        <translation>אודות</translation>
    </message>
    <message>
        <source>Start %APPNAME% when the computer starts (recommended)</source>
        <translation>הפעל את %APPNAME% עם הפעלת המחשב (מומלץ)</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>שפה:</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>ביטול</translation>
    </message>
    <message>
        <source>Save settings</source>
        <translation>שמור הגדרות</translation>
    </message>
    <message>
        <source>Version %CURRENTVERSION%</source>
        <translation>גרסה %CURRENTVERSION%</translation>
    </message>
    <message>
        <source>Terms and Conditions</source>
        <translation>תנאים והגבלות</translation>
    </message>
    <message>
        <source>Veltor software that fall under open source licenses</source>
        <translation>תוכנות Veltor הכפופות לרישיונות קוד פתוח</translation>
    </message>
    <message>
        <source>Copyright notices applicable to the use of Veltor’s map data</source>
        <translation>הודעות זכויות יוצרים החלות על השימוש בנתוני המפות של Veltor</translation>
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
    <name>TableViewMapRow</name>
    <message>
        <source>Discard</source>
        <translation>בטל</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>עדכן</translation>
    </message>
    <message>
        <source>Version %1   |   %2</source>
        <translation>גרסה %1   |   %2</translation>
    </message>
    <message>
        <source>State Unknown</source>
        <translation>מצב לא ידוע</translation>
    </message>
    <message>
        <source>Download complete</source>
        <translation>ההורדה הושלמה</translation>
    </message>
    <message>
        <source>Downloading update</source>
        <translation>מוריד עדכון</translation>
    </message>
    <message>
        <source>Pending deletion</source>
        <translation>ממתין למחיקה</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>ביטול</translation>
    </message>
    <message>
        <source>Add map</source>
        <translation>הוסף מפה</translation>
    </message>
    <message>
        <source>Discard new map</source>
        <translation>בטל מפה חדשה</translation>
    </message>
    <message>
        <source>Cancel deletion</source>
        <translation>בטל מחיקה</translation>
    </message>
    <message>
        <source>Cancel update</source>
        <translation>בטל עדכון</translation>
    </message>
    <message>
        <source>Full map reset &amp; update - %1</source>
        <translation>איפוס ועדכון מלא של המפה - %1</translation>
    </message>
    <message>
        <source>Use map</source>
        <translation>השתמש במפה</translation>
    </message>
    <message>
        <source>Reset map</source>
        <translation>אפס מפה</translation>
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
    <message>
        <source>Mandatory Software Updates available</source>
        <translation>עדכוני תוכנה חובה זמינים</translation>
    </message>
    <message>
        <source>Software Updates available</source>
        <translation>עדכוני תוכנה זמינים</translation>
    </message>
    <message>
        <source>There are mandatory updates available for your application. In order for the application to continue working you must update it by visiting and downloading the latest application from the %1 portal.</source>
        <translation>קיימים עדכוני חובה ליישום שלך. כדי שהיישום ימשיך לעבוד עליך לעדכן אותו על ידי כניסה לפורטל %1 והורדת היישום העדכני ביותר.</translation>
    </message>
    <message>
        <source>There are updates available for your application. You can update it by visiting and downloading the latest application from the %1 portal.</source>
        <translation>קיימים עדכונים ליישום שלך. ניתן לעדכן אותו על ידי כניסה לפורטל %1 והורדת היישום העדכני ביותר.</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>הורד</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>מאוחר יותר</translation>
    </message>
    <message>
        <source>Get the latest Version of the %1 Application</source>
        <translation>קבל את הגרסה העדכנית של יישום %1</translation>
    </message>
    <message>
        <source>Tool Update</source>
        <translation>עדכון היישום</translation>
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
