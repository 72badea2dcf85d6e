<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="vi_VN">
<context>
    <name>Command</name>
    <message>
        <source>unknown option %1</source>
        <translation>không có tùy chọn %1</translation>
    </message>
    <message>
        <source>%1 needs a path</source>
        <translation>%1 cần một đường dẫn</translation>
    </message>
    <message>
        <source>--output is given twice (%1 and %2); name one workbook</source>
        <translation>--output được cho hai lần (%1 và %2); hãy chỉ ghi một file Excel</translation>
    </message>
    <message>
        <source>%1 needs one ASCII character other than a quote, or &apos;tab&apos;</source>
        <translation>%1 cần một ký tự ASCII khác dấu nháy kép, hoặc &apos;tab&apos;</translation>
    </message>
    <message>
        <source>no input file given</source>
        <translation>chưa có file nào để chuyển đổi</translation>
    </message>
    <message>
        <source>standard input (-) has no name to derive the workbook&apos;s from; name it with -o PATH, or -o - for standard output</source>
        <translation>đầu vào chuẩn (-) không có tên để đặt cho file Excel; hãy đặt tên bằng -o PATH, hoặc dùng -o - để ghi ra đầu ra chuẩn</translation>
    </message>
    <message>
        <source>a comma</source>
        <translation>dấu phẩy</translation>
    </message>
    <message>
        <source>a semicolon</source>
        <translation>dấu chấm phẩy</translation>
    </message>
    <message>
        <source>a tab</source>
        <translation>dấu tab</translation>
    </message>
    <message>
        <source>semicolon</source>
        <translation>dấu chấm phẩy</translation>
    </message>
    <message>
        <source>semicolons</source>
        <translation>dấu chấm phẩy</translation>
    </message>
    <message>
        <source>tab</source>
        <translation>dấu tab</translation>
    </message>
    <message>
        <source>tabs</source>
        <translation>dấu tab</translation>
    </message>
    <message>
        <source>line %1: quoted field holds %2; --csv reads it as one field</source>
        <translation>dòng %1: giá trị trong dấu nháy kép có chứa %2; với --csv nó được đọc thành một ô</translation>
    </message>
    <message>
        <source>line %1: quoted field runs over a line break; --csv reads it as one cell</source>
        <translation>dòng %1: giá trị trong dấu nháy kép kéo sang dòng sau; với --csv nó được đọc thành một ô</translation>
    </message>
    <message>
        <source>no commas, but every line has %1 %2; try -d %3</source>
        <translation>không có dấu phẩy, nhưng dòng nào cũng có %1 %2; hãy thử -d %3</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>đầu vào chuẩn</translation>
    </message>
    <message>
        <source>%1 row</source>
        <translation>%1 hàng</translation>
    </message>
    <message>
        <source>%1 rows</source>
        <translation>%1 hàng</translation>
    </message>
    <message>
        <source>%1 cell</source>
        <translation>%1 ô</translation>
    </message>
    <message>
        <source>%1 cells</source>
        <translation>%1 ô</translation>
    </message>
    <message>
        <source>cannot open standard input: %1</source>
        <translation>không mở được đầu vào chuẩn: %1</translation>
    </message>
    <message>
        <source>harvelo-convert: %1: hint: %2</source>
        <translation>harvelo-convert: %1: gợi ý: %2</translation>
    </message>
    <message>
        <source>standard output</source>
        <translation>đầu ra chuẩn</translation>
    </message>
    <message>
        <source>standard output is a terminal, where a workbook is no use; redirect it (-o - &gt; out.xlsx) or name a file with -o</source>
        <translation>đầu ra chuẩn là terminal, ghi file Excel ra đó không dùng được; hãy chuyển hướng nó (-o - &gt; out.xlsx) hoặc đặt tên file bằng -o</translation>
    </message>
    <message>
        <source>Try &apos;harvelo-convert --help&apos;.</source>
        <translation>Xem &apos;harvelo-convert --help&apos;.</translation>
    </message>
    <message>
        <source>harvelo-convert: nothing was converted</source>
        <translation>harvelo-convert: không file nào được chuyển đổi</translation>
    </message>
    <message>
        <source>%1: not a regular file (a device, a named pipe or a socket), so it gives no name for the workbook; name it with -o PATH</source>
        <translation>%1: không phải file thường (mà là thiết bị, named pipe hoặc socket) nên không lấy được tên cho file Excel; hãy đặt tên bằng -o PATH</translation>
    </message>
    <message>
        <source>%1: the output %2 is not a regular file (a device, a named pipe or a socket), which a workbook must not replace; to write into a pipe, use -o - and redirect</source>
        <translation>%1: đầu ra %2 không phải file thường (mà là thiết bị, named pipe hoặc socket) nên không được ghi file Excel đè lên; muốn ghi vào pipe, hãy dùng -o - và chuyển hướng</translation>
    </message>
    <message>
        <source>%1: the workbook %2 would overwrite the input %3</source>
        <translation>%1: file Excel %2 sẽ ghi đè lên file đầu vào %3</translation>
    </message>
    <message>
        <source>%1: its workbook %2 is also the workbook of %3</source>
        <translation>%1: file Excel %2 của nó trùng với file Excel của %3</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <translation>%1 không nhận giá trị nào</translation>
    </message>
    <message>
        <source>standard input (-) is converted alone; it cannot be a sheet among other inputs</source>
        <translation>đầu vào chuẩn (-) chỉ được chuyển đổi riêng; không thể là một trang tính cùng các file khác</translation>
    </message>
    <message>
        <source>; sheets: %1</source>
        <translation>; các trang tính: %1</translation>
    </message>
    <message>
        <source>--server needs harvelo, excel or the programmatic identifier of an automation server, such as Excel.Application</source>
        <translation>--server cần harvelo, excel hoặc mã định danh (ProgID) của một chương trình tự động hóa, chẳng hạn Excel.Application</translation>
    </message>
    <message>
        <source>--server %1: only on Windows can another program write the workbook; here harvelo-convert writes it itself (--server harvelo, the default)</source>
        <translation>--server %1: chỉ trên Windows mới dùng được chương trình khác để ghi file Excel; ở đây harvelo-convert tự ghi (--server harvelo, mặc định)</translation>
    </message>
    <message>
        <source>no file matches %1</source>
        <translation>không có file nào khớp với %1</translation>
    </message>
    <message>
        <source> (-v shows the details)</source>
        <translation> (-v cho xem chi tiết)</translation>
    </message>
    <message>
        <source>%1: the file name is not valid UTF-8; rename it</source>
        <translation>%1: tên file không phải UTF-8 hợp lệ; hãy đổi tên file</translation>
    </message>
    <message>
        <source>%1: the file name is not valid UTF-8; choose one that is</source>
        <translation>%1: tên file không phải UTF-8 hợp lệ; hãy chọn tên bằng UTF-8</translation>
    </message>
    <message>
        <source>%1: stands for a file open already (by its descriptor number), so it gives no name for the workbook; name it with -o PATH</source>
        <translation>%1: là một file đang mở (gọi theo số hiệu descriptor) nên không lấy được tên cho file Excel; hãy đặt tên bằng -o PATH</translation>
    </message>
    <message>
        <source>%1 lines/s</source>
        <translation>%1 dòng/giây</translation>
    </message>
    <message>
        <source>an empty argument was given as an input file name</source>
        <translation>một đối số rỗng được đưa vào làm tên file đầu vào</translation>
    </message>
    <message>
        <source>harvelo-convert: cannot write standard output: %1</source>
        <translation>harvelo-convert: không ghi được ra đầu ra chuẩn: %1</translation>
    </message>
    <message>
        <source>it is closed</source>
        <translation>nó đã bị đóng</translation>
    </message>
    <message>
        <source>it is closed (the command was started without it)</source>
        <translation>nó đã bị đóng (lệnh được chạy mà không có nó)</translation>
    </message>
    <message>
        <source>cannot write standard output: it is closed</source>
        <translation>không ghi được ra đầu ra chuẩn: nó đã bị đóng</translation>
    </message>
    <message>
        <source>harvelo-convert: %1: it failed while %2</source>
        <translation>harvelo-convert: %1: lỗi xảy ra khi %2</translation>
    </message>
    <message>
        <source>choose a folder that exists and that you may write to</source>
        <translation>hãy chọn thư mục có thật mà bạn có quyền ghi</translation>
    </message>
    <message>
        <source>make room, or write it elsewhere</source>
        <translation>hãy dọn bớt chỗ hoặc ghi vào nơi khác</translation>
    </message>
    <message>
        <source>--split puts the lines past it on further sheets</source>
        <translation>--split sẽ ghi các dòng vượt quá sang các trang tính tiếp theo</translation>
    </message>
    <message>
        <source>%1 needs one of utf-8, utf-16, utf-16le, utf-16be, windows-1258, windows-1252</source>
        <translation>%1 cần một trong các bảng mã utf-8, utf-16, utf-16le, utf-16be, windows-1258, windows-1252</translation>
    </message>
    <message>
        <source>--locale needs the name of a locale, such as vi-VN, en-US, de-DE or C</source>
        <translation>--locale cần tên của một ngôn ngữ vùng, chẳng hạn vi-VN, en-US, de-DE hoặc C</translation>
    </message>
    <message>
        <source>Usage: harvelo-convert [OPTIONS] INPUT...

Converts comma-separated text files into Excel workbooks (.xlsx). Every
non-empty line becomes a row, starting at row 2, and every comma-separated
field a cell. Each INPUT is written beside itself with .xlsx in place of
.txt (notes.txt gives notes.xlsx); with -o, all INPUTs go into one workbook,
a sheet each. An earlier workbook there is replaced only when the new one
has been written completely.
%1
Options:
  -o, --output PATH     write the workbook to PATH; with several INPUTs, one
                        workbook with a sheet for each, named after its file
                        (every INPUT is checked first: one that cannot be
                        converted leaves no workbook)
                          harvelo-convert jan.txt feb.txt mar.txt -o q1.xlsx
                        - writes it to standard output, unless that is a
                        terminal
                          harvelo-convert list.txt -o - &gt; list.xlsx
  -d, --delimiter CHAR  the character between fields: , (the default) ; | or
                        tab (also \t), or any other ASCII character but a
                        quote or a line break
                          harvelo-convert -d &apos;;&apos; export.txt
      --csv             quoted fields as Excel writes them: &quot;a,b&quot; is one
                        field, &quot;&quot; inside quotes is one quote, quotes may
                        hold line breaks
                          harvelo-convert --csv report.csv
      --split           lines past a sheet&apos;s last row (1,048,575 lines from
                        row 2) go on in row 2 of a further sheet: Sheet1,
                        Sheet2 …, or a, a (2) … with several INPUTs; a
                        record of --csv is never cut between two sheets
                          harvelo-convert --split export-2025.txt
  -e, --encoding NAME   utf-8 (the default; a byte-order mark is honoured),
                        utf-16 (by its byte-order mark; without one,
                        little-endian), utf-16le, utf-16be, windows-1258
                        or windows-1252
                          harvelo-convert -e windows-1258 danhsach.txt
      --locale NAME     read numbers and dates as the locale NAME writes them
                        (vi-VN, en-US, de-DE …), not as the user&apos;s own
                        settings do; C reads only plain decimals with a point
                          harvelo-convert --locale vi-VN -d &apos;;&apos; export.txt
      --server NAME     the program that writes the workbook: harvelo (the
                        default: harvelo-convert itself), or on Windows an
                        installed one: excel, or another office program&apos;s
                        programmatic identifier; it must be installed
                          harvelo-convert --server excel list.txt
      --cell-by-cell    with --server, send the cells one request each, as
                        for a program that takes no arrays; without it they
                        go up to 1,000 rows a request, far faster
  -v, --verbose         print one line for each workbook written, with its
                        sheets when it has several, and one naming the columns
                        whose fields chose how numbers or dates are written;
                        after a failure, one more line with the step that
                        failed (such as saving the workbook)
  -q, --quiet           no progress bar and no hints
  -h, --help            show this help and exit
      --version         show the version and exit

A file that looks as if it needs -d or --csv is converted as it stands, with
one hint on standard error; one refused as no UTF-8 that reads as another
encoding gets a hint to its -e.

%2</source>
        <translation>Cách dùng: harvelo-convert [OPTIONS] INPUT...

Chuyển file văn bản có các giá trị cách nhau bằng dấu phẩy thành file Excel
(.xlsx). Mỗi dòng không trống thành một hàng, bắt đầu từ hàng 2, và mỗi giá
trị giữa hai dấu phẩy thành một ô. File Excel của mỗi INPUT được ghi ngay bên
cạnh nó, đổi .txt thành .xlsx (notes.txt cho ra notes.xlsx); với -o, mọi INPUT
vào chung một file Excel, mỗi file một trang tính. File Excel cũ ở đó chỉ bị
thay khi file mới đã ghi xong trọn vẹn.
%1
Tùy chọn:
  -o, --output PATH     ghi file Excel vào PATH; khi có nhiều INPUT, ghi chung
                        một file Excel, mỗi file một trang tính mang tên
                        file đó (mọi INPUT được kiểm tra trước: chỉ cần một
                        file không chuyển được là không ghi file Excel nào)
                          harvelo-convert jan.txt feb.txt mar.txt -o q1.xlsx
                        - là ghi ra đầu ra chuẩn, trừ khi đó là terminal
                          harvelo-convert list.txt -o - &gt; list.xlsx
  -d, --delimiter CHAR  ký tự ngăn cách các giá trị: , (mặc định) ; | hoặc
                        tab (hay \t), hoặc bất kỳ ký tự ASCII nào khác
                        trừ dấu nháy kép và ký tự xuống dòng
                          harvelo-convert -d &apos;;&apos; export.txt
      --csv             giá trị trong dấu nháy kép như Excel ghi: &quot;a,b&quot; là một
                        giá trị, &quot;&quot; trong dấu nháy là một dấu nháy, và giá trị
                        trong dấu nháy có thể xuống dòng
                          harvelo-convert --csv report.csv
      --split           các dòng vượt quá hàng cuối của trang tính (1.048.575
                        dòng tính từ hàng 2) được ghi tiếp từ hàng 2 của trang
                        tính sau: Sheet1, Sheet2 …, hoặc a, a (2) … khi có
                        nhiều INPUT; với --csv, một bản ghi không bao giờ bị
                        cắt đôi giữa hai trang tính
                          harvelo-convert --split export-2025.txt
  -e, --encoding NAME   utf-8 (mặc định; có BOM cũng được), utf-16 (theo BOM;
                        không có BOM thì little-endian), utf-16le, utf-16be,
                        windows-1258 hoặc windows-1252
                          harvelo-convert -e windows-1258 danhsach.txt
      --locale NAME     đọc số và ngày tháng theo cách viết của ngôn ngữ vùng
                        NAME (vi-VN, en-US, de-DE …), không theo thiết lập
                        của người dùng; C chỉ đọc số thập phân đơn giản có
                        dấu chấm
                          harvelo-convert --locale vi-VN -d &apos;;&apos; export.txt
      --server NAME     chương trình ghi file Excel: harvelo (mặc định:
                        harvelo-convert tự ghi), hoặc trên Windows một chương
                        trình đã cài đặt: excel, hoặc mã định danh (ProgID)
                        của một phần mềm văn phòng khác; chương trình đó phải
                        được cài đặt sẵn
                          harvelo-convert --server excel list.txt
      --cell-by-cell    khi dùng --server, gửi từng ô một, mỗi ô một yêu cầu,
                        cho chương trình không nhận mảng; không có tuỳ chọn
                        này, mỗi yêu cầu gửi tới 1.000 dòng, nhanh hơn nhiều
  -v, --verbose         in một dòng cho mỗi file Excel đã ghi, kèm tên các
                        trang tính khi có nhiều trang, và một dòng nêu các
                        cột mà các trường của chúng cho biết cách viết số
                        hoặc ngày tháng; sau một lỗi, thêm một dòng cho biết
                        bước bị lỗi (chẳng hạn khi lưu file Excel)
  -q, --quiet           không hiện thanh tiến trình và không gợi ý
  -h, --help            hiện trợ giúp này rồi thoát
      --version         hiện phiên bản rồi thoát

File nào trông như cần -d hoặc --csv vẫn được chuyển đổi như hiện có, kèm một
gợi ý trên đầu ra lỗi chuẩn; file bị từ chối vì không phải UTF-8 mà đọc được
theo bảng mã khác thì có gợi ý -e cho bảng mã đó.

%2</translation>
    </message>
    <message>
        <source>it reads as UTF-16 (little-endian) without a byte-order mark; try -e utf-16le</source>
        <translation>file đọc được như UTF-16 (little-endian) không có BOM; hãy thử -e utf-16le</translation>
    </message>
    <message>
        <source>it reads as UTF-16 (big-endian) without a byte-order mark; try -e utf-16be</source>
        <translation>file đọc được như UTF-16 (big-endian) không có BOM; hãy thử -e utf-16be</translation>
    </message>
    <message>
        <source>it reads as Vietnamese in windows-1258; try -e windows-1258</source>
        <translation>file đọc được như tiếng Việt theo bảng mã windows-1258; hãy thử -e windows-1258</translation>
    </message>
    <message>
        <source>numbers with a decimal point in %1</source>
        <translation>số có dấu chấm thập phân ở %1</translation>
    </message>
    <message>
        <source>numbers with a decimal comma in %1</source>
        <translation>số có dấu phẩy thập phân ở %1</translation>
    </message>
    <message>
        <source>dates day first in %1</source>
        <translation>ngày tháng ghi ngày trước ở %1</translation>
    </message>
    <message>
        <source>dates month first in %1</source>
        <translation>ngày tháng ghi tháng trước ở %1</translation>
    </message>
    <message>
        <source>column %1: &quot;%2&quot; on line %3 but &quot;%4&quot; on line %5; what reads both ways is kept as text</source>
        <translation>cột %1: &quot;%2&quot; ở dòng %3 nhưng &quot;%4&quot; ở dòng %5; những gì đọc được theo cả hai cách được giữ nguyên dạng văn bản</translation>
    </message>
    <message>
        <source>INPUT - reads standard input (type data.txt | harvelo-convert - -o
data.xlsx); it needs -o, as does an INPUT that is not a regular file
(a named pipe). Nothing is converted when an output would replace an
input, another input&apos;s workbook, or anything but a regular file.
</source>
        <translation>INPUT - đọc từ đầu vào chuẩn (type data.txt | harvelo-convert - -o
data.xlsx); khi đó cần -o, cũng như với một INPUT không phải file thường
(named pipe). Không file nào được chuyển đổi nếu một file kết quả sẽ thay
thế một file đầu vào, file Excel của một file đầu vào khác, hay bất cứ thứ
gì không phải file thường.
</translation>
    </message>
    <message>
        <source>Exit status: 0 when every input was converted, 1 when any failed (the
others are still converted, unless they share its workbook), 2 for
wrong usage.
</source>
        <translation>Mã thoát: 0 khi mọi INPUT đều được chuyển đổi, 1 khi có file lỗi (các file
khác vẫn được chuyển đổi, trừ khi dùng chung file Excel với nó), 2 khi dùng
sai cách.
</translation>
    </message>
    <message>
        <source>INPUT - reads standard input (cat data.txt | harvelo-convert - -o
data.xlsx); it needs -o, as does an INPUT that is not a regular file
(a named pipe, /dev/stdin). Nothing is converted when an output would
replace an input, another input&apos;s workbook, or anything but a regular
file.
</source>
        <translation>INPUT - đọc từ đầu vào chuẩn (cat data.txt | harvelo-convert - -o
data.xlsx); khi đó cần -o, cũng như với một INPUT không phải file thường
(named pipe, /dev/stdin). Không file nào được chuyển đổi nếu một file kết
quả sẽ thay thế một file đầu vào, file Excel của một file đầu vào khác, hay
bất cứ thứ gì không phải file thường.
</translation>
    </message>
    <message>
        <source>Exit status: 0 when every input was converted, 1 when any failed (the
others are still converted, unless they share its workbook) or was
stopped (SIGTERM), 2 for wrong usage.
</source>
        <translation>Mã thoát: 0 khi mọi INPUT đều được chuyển đổi, 1 khi có file lỗi (các file
khác vẫn được chuyển đổi, trừ khi dùng chung file Excel với nó) hoặc bị dừng
(SIGTERM), 2 khi dùng sai cách.
</translation>
    </message>
    <message>
        <source>harvelo-convert: stopped (%1); the workbook being written was not saved</source>
        <translation>harvelo-convert: đã dừng (%1); file Excel đang ghi không được lưu</translation>
    </message>
    <message>
        <source>harvelo-convert: warning: SOURCE_DATE_EPOCH=%1 is ignored: it is no number of seconds from 1980 to 9999; the workbook is dated now</source>
        <translation>harvelo-convert: cảnh báo: bỏ qua SOURCE_DATE_EPOCH=%1 vì đó không phải số giây trong khoảng năm 1980 đến 9999; file Excel mang thời điểm hiện tại</translation>
    </message>
    <message>
        <source>harvelo-convert: stopped (%1) after the workbook %2 was written</source>
        <translation>harvelo-convert: đã dừng (%1) sau khi đã ghi xong file Excel %2</translation>
    </message>
    <message>
        <source>%1: cannot tell whether the workbook %2 is the input %3 (%4); nothing was written</source>
        <translation>%1: không biết được file Excel %2 có phải là file đầu vào %3 không (%4); không có file nào được ghi</translation>
    </message>
    <message>
        <source>%1: cannot tell whether its workbook %2 is also the workbook of %3 (%4); nothing was written</source>
        <translation>%1: không biết được file Excel %2 của nó có trùng với file Excel của %3 không (%4); không có file nào được ghi</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Harvelo 1.5</source>
        <translation>Harvelo 1.5</translation>
    </message>
    <message>
        <source>Harvelo — .txt → .xlsx</source>
        <translation>Harvelo — .txt → .xlsx</translation>
    </message>
    <message>
        <source>Chuyển đổi Text sang Excel  ---  V1.5</source>
        <translation>Chuyển đổi Text sang Excel  ---  V1.5</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Chưa Load File</source>
        <translation>Chưa Load File</translation>
    </message>
    <message>
        <source>08:25:59</source>
        <translation>08:25:59</translation>
    </message>
    <message>
        <source>Open File text</source>
        <translation>Open File text</translation>
    </message>
    <message>
        <source>Chuyển đổi</source>
        <translation>Chuyển đổi</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>&quot;%1&quot; cannot be in a file name on Windows; choose another name</source>
        <translation>tên file trên Windows không được chứa &quot;%1&quot;; hãy chọn tên khác</translation>
    </message>
    <message>
        <source>Windows drops a dot or space at the end of a file name; choose a name without one</source>
        <translation>Windows bỏ dấu chấm hoặc dấu cách ở cuối tên file; hãy chọn tên không kết thúc bằng chúng</translation>
    </message>
    <message>
        <source>%1 is the name of a device on Windows, not of a file; choose another name</source>
        <translation>trên Windows, %1 là tên thiết bị, không phải tên file; hãy chọn tên khác</translation>
    </message>
    <message>
        <source>byte 0x%1 at byte %2 of the line is no character in %3</source>
        <translation>byte 0x%1 (byte thứ %2 của dòng) không phải ký tự nào trong %3</translation>
    </message>
    <message>
        <source>the conversion was stopped</source>
        <translation>việc chuyển đổi đã bị dừng</translation>
    </message>
    <message>
        <source>no file was chosen</source>
        <translation>chưa chọn file nào</translation>
    </message>
    <message>
        <source>the output would overwrite the source file</source>
        <translation>file kết quả sẽ ghi đè lên file gốc</translation>
    </message>
    <message>
        <source>cannot open the file: it does not exist</source>
        <translation>không mở được file: file không tồn tại</translation>
    </message>
    <message>
        <source>text without a file needs an output path</source>
        <translation>văn bản không đến từ file nên cần đường dẫn để ghi</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>dòng %1: %2</translation>
    </message>
    <message>
        <source>standard output</source>
        <translation>đầu ra chuẩn</translation>
    </message>
    <message>
        <source>cannot write %1: %2; writing was cut off before the workbook was complete</source>
        <translation>không ghi được %1: %2; việc ghi bị ngắt trước khi file Excel hoàn tất</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>không ghi được %1: %2</translation>
    </message>
    <message>
        <source>the line contains a NUL character, which a worksheet cell cannot hold</source>
        <translation>dòng có ký tự NUL, thứ mà ô bảng tính không chứa được</translation>
    </message>
    <message>
        <source>the file has more than 1,048,575 non-empty lines; a worksheet has 1,048,576 rows and the first one stays empty</source>
        <translation>file có hơn 1.048.575 dòng không trống; một trang tính có 1.048.576 hàng và hàng đầu tiên để trống</translation>
    </message>
    <message>
        <source>the text is not valid UTF-8 (byte 0x%1 at byte %2 of the line)</source>
        <translation>văn bản không phải UTF-8 hợp lệ (byte 0x%1, byte thứ %2 của dòng)</translation>
    </message>
    <message>
        <source>the line has more than %1 fields; a worksheet has %1 columns (A to XFD)</source>
        <translation>dòng có hơn %1 giá trị; một trang tính chỉ có %1 cột (A đến XFD)</translation>
    </message>
    <message>
        <source>field %1 has more than %2 characters, the most a cell holds</source>
        <translation>giá trị thứ %1 dài hơn %2 ký tự, mức tối đa một ô chứa được</translation>
    </message>
    <message>
        <source>field %1: text follows its closing quote; a quote inside a quoted field is written twice (&quot;&quot;)</source>
        <translation>giá trị thứ %1: có chữ ngay sau dấu nháy kép đóng; dấu nháy kép bên trong giá trị phải viết hai lần (&quot;&quot;)</translation>
    </message>
    <message>
        <source>field %1 opens a quote that is never closed</source>
        <translation>giá trị thứ %1 mở dấu nháy kép mà không đóng lại</translation>
    </message>
    <message>
        <source>the text is not valid %1 (%2)</source>
        <translation>văn bản không phải %1 hợp lệ (%2)</translation>
    </message>
    <message>
        <source>the file starts with a %1 byte-order mark, so it is not %2 text</source>
        <translation>file bắt đầu bằng BOM %1, nên không phải văn bản %2</translation>
    </message>
    <message>
        <source>cannot read the file: %1</source>
        <translation>không đọc được file: %1</translation>
    </message>
    <message>
        <source>this is a folder, not a text file</source>
        <translation>đây là thư mục, không phải file văn bản</translation>
    </message>
    <message>
        <source>cannot open the file: %1</source>
        <translation>không mở được file: %1</translation>
    </message>
    <message>
        <source>cannot create a working file in &quot;%1&quot;: %2</source>
        <translation>không tạo được file tạm trong &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>the text has %1 characters; a cell holds at most %2</source>
        <translation>văn bản có %1 ký tự; một ô chứa tối đa %2</translation>
    </message>
    <message>
        <source>the text holds an unpaired UTF-16 surrogate (U+%1) at character %2, which a workbook cannot store</source>
        <translation>văn bản có một surrogate UTF-16 lẻ cặp (U+%1) ở ký tự thứ %2, file Excel không lưu được</translation>
    </message>
    <message>
        <source>cannot write the working file in &quot;%1&quot;</source>
        <translation>không ghi được file tạm trong &quot;%1&quot;</translation>
    </message>
    <message>
        <source>cannot save &quot;%1&quot;: </source>
        <translation>không lưu được &quot;%1&quot;: </translation>
    </message>
    <message>
        <source>cannot read the working file: %1</source>
        <translation>không đọc được file tạm: %1</translation>
    </message>
    <message>
        <source>the path of the file to write is empty</source>
        <translation>đường dẫn của file cần ghi đang trống</translation>
    </message>
    <message>
        <source>that is a folder, not a file</source>
        <translation>đó là thư mục, không phải file</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a file, not a folder</source>
        <translation>&quot;%1&quot; là file, không phải thư mục</translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; does not exist</source>
        <translation>thư mục &quot;%1&quot; không tồn tại</translation>
    </message>
    <message>
        <source>cannot write to standard output: </source>
        <translation>không ghi được ra đầu ra chuẩn: </translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>không có quyền truy cập</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>đang mở quá nhiều file</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>không có file hoặc thư mục này</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>ổ đĩa đã hết chỗ trống</translation>
    </message>
    <message>
        <source>the file ends in the middle of a character</source>
        <translation>file kết thúc giữa chừng một ký tự</translation>
    </message>
    <message>
        <source>a surrogate without its pair</source>
        <translation>một surrogate bị lẻ cặp</translation>
    </message>
    <message>
        <source>a character outside Unicode</source>
        <translation>một ký tự nằm ngoài Unicode</translation>
    </message>
    <message>
        <source>a sheet name cannot be empty</source>
        <translation>tên trang tính không được để trống</translation>
    </message>
    <message>
        <source>the sheet name &quot;%1&quot; has %2 characters; a sheet name has at most %3</source>
        <translation>tên trang tính &quot;%1&quot; có %2 ký tự; tên trang tính dài tối đa %3 ký tự</translation>
    </message>
    <message>
        <source>the sheet name &quot;%1&quot; holds %2; a sheet name cannot hold [ ] : * ? / \ or control characters</source>
        <translation>tên trang tính &quot;%1&quot; chứa %2; tên trang tính không được chứa [ ] : * ? / \ hay ký tự điều khiển</translation>
    </message>
    <message>
        <source>the sheet name &quot;%1&quot; starts or ends with &apos;, which a sheet name cannot</source>
        <translation>tên trang tính &quot;%1&quot; bắt đầu hoặc kết thúc bằng dấu &apos;, điều này không được phép</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a name the spreadsheet keeps for itself</source>
        <translation>&quot;%1&quot; là tên dành riêng cho bảng tính, không dùng được</translation>
    </message>
    <message>
        <source>the workbook already has a sheet named &quot;%1&quot; (letter case aside)</source>
        <translation>file Excel đã có trang tính tên &quot;%1&quot; (không phân biệt chữ hoa, chữ thường)</translation>
    </message>
    <message>
        <source>several files in one workbook need its path</source>
        <translation>muốn ghi nhiều file vào chung một file Excel thì cần chỉ rõ đường dẫn của file Excel đó</translation>
    </message>
    <message>
        <source>the file holds more than 2 GB of text, more than one conversion can take; split it into smaller files</source>
        <translation>file chứa hơn 2 GB văn bản, quá sức một lần chuyển đổi; hãy chia thành các file nhỏ hơn</translation>
    </message>
    <message>
        <source>the spreadsheet program could not be started (%1); nothing was written</source>
        <translation>không khởi động được chương trình bảng tính (%1); không có file nào được ghi</translation>
    </message>
    <message>
        <source>the spreadsheet program stopped the conversion: %1; nothing was written</source>
        <translation>chương trình bảng tính đã dừng việc chuyển đổi: %1; không có file nào được ghi</translation>
    </message>
    <message>
        <source>the write failed without a reason from the system</source>
        <translation>việc ghi thất bại mà hệ thống không cho biết lý do</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>file quá lớn</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>đã vượt hạn mức dung lượng đĩa</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>thao tác không được phép</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>hệ thống file chỉ cho phép đọc</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>lỗi vào/ra</translation>
    </message>
    <message>
        <source>Broken pipe</source>
        <translation>đường ống đã bị đóng</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>không phải là thư mục</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>là một thư mục</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>tên file quá dài</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>quá nhiều cấp liên kết tượng trưng</translation>
    </message>
    <message>
        <source>system error %1</source>
        <translation>lỗi hệ thống %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a spreadsheet program (%2); nothing was written</source>
        <translation>&quot;%1&quot; không phải chương trình bảng tính (%2); không có gì được ghi</translation>
    </message>
    <message>
        <source>an internal error stopped the conversion and nothing was written</source>
        <translation>lỗi nội bộ đã dừng việc chuyển đổi, không có gì được ghi</translation>
    </message>
    <message>
        <source>it has no member &quot;%1&quot;</source>
        <translation>nó không có thành phần &quot;%1&quot;</translation>
    </message>
    <message>
        <source>it has no such member</source>
        <translation>nó không có thành phần như vậy</translation>
    </message>
    <message>
        <source>it knows no member of that name</source>
        <translation>nó không biết thành phần nào có tên đó</translation>
    </message>
    <message>
        <source>an argument has a type it does not take</source>
        <translation>một đối số có kiểu mà nó không nhận</translation>
    </message>
    <message>
        <source>it takes another number of arguments</source>
        <translation>nó nhận số đối số khác</translation>
    </message>
    <message>
        <source>a required argument is missing</source>
        <translation>thiếu một đối số bắt buộc</translation>
    </message>
    <message>
        <source>an argument is out of range</source>
        <translation>một đối số nằm ngoài phạm vi</translation>
    </message>
    <message>
        <source>no program is registered under it</source>
        <translation>không có chương trình nào được đăng ký dưới tên đó</translation>
    </message>
    <message>
        <source>it failed</source>
        <translation>nó đã thất bại</translation>
    </message>
    <message>
        <source>COM could not be initialised: %1</source>
        <translation>không khởi tạo được COM: %1</translation>
    </message>
    <message>
        <source>it reported an error</source>
        <translation>nó báo lỗi</translation>
    </message>
    <message>
        <source>no program is registered as &quot;%1&quot;</source>
        <translation>không có chương trình nào được đăng ký là &quot;%1&quot;</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be started: %2</source>
        <translation>không khởi động được &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>starting the spreadsheet program</source>
        <translation>khởi động chương trình bảng tính</translation>
    </message>
    <message>
        <source>creating the workbook</source>
        <translation>tạo file Excel</translation>
    </message>
    <message>
        <source>adding a sheet</source>
        <translation>thêm trang tính</translation>
    </message>
    <message>
        <source>naming a sheet</source>
        <translation>đặt tên trang tính</translation>
    </message>
    <message>
        <source>writing the cells</source>
        <translation>ghi các ô</translation>
    </message>
    <message>
        <source>saving the workbook</source>
        <translation>lưu file Excel</translation>
    </message>
    <message>
        <source>closing the workbook</source>
        <translation>đóng file Excel</translation>
    </message>
    <message>
        <source>closing the spreadsheet program</source>
        <translation>đóng chương trình bảng tính</translation>
    </message>
    <message>
        <source>it does not exist</source>
        <translation>thư mục không tồn tại</translation>
    </message>
    <message>
        <source>the temp folder &quot;%1&quot; (%2) cannot hold a working file: %3</source>
        <translation>thư mục tạm &quot;%1&quot; (%2) không chứa được file tạm: %3</translation>
    </message>
    <message>
        <source>%1; set %2 to a folder you may write to</source>
        <translation>%1; hãy đặt %2 là một thư mục bạn có quyền ghi</translation>
    </message>
    <message>
        <source>cannot write %1: it is open in another program</source>
        <translation>không ghi được %1: file đang mở trong chương trình khác</translation>
    </message>
    <message>
        <source>not enough memory to hold the text and its workbook</source>
        <translation>không đủ bộ nhớ để chứa văn bản và file Excel của nó</translation>
    </message>
    <message>
        <source>the text is larger than %1 MiB, half of the memory a program may have here, which is the most a conversion holds</source>
        <translation>văn bản lớn hơn %1 MiB, tức một nửa bộ nhớ mà một chương trình được dùng ở đây, là mức tối đa một lần chuyển đổi giữ được</translation>
    </message>
    <message>
        <source>it took no request for %1 seconds</source>
        <translation>nó không nhận yêu cầu nào trong %1 giây</translation>
    </message>
    <message>
        <source>the spreadsheet program stayed busy (%1); nothing was written</source>
        <translation>chương trình bảng tính vẫn bận (%1); không có file nào được ghi</translation>
    </message>
    <message>
        <source>the spreadsheet program stopped before the workbook was saved; nothing was written</source>
        <translation>chương trình bảng tính đã dừng trước khi file Excel được lưu; không có file nào được ghi</translation>
    </message>
    <message>
        <source>not enough memory is left for the conversion</source>
        <translation>không còn đủ bộ nhớ cho việc chuyển đổi</translation>
    </message>
    <message>
        <source>close it there and convert again</source>
        <translation>hãy đóng file ở đó rồi chuyển đổi lại</translation>
    </message>
    <message>
        <source>try a smaller file, or close other programs and convert again</source>
        <translation>hãy thử file nhỏ hơn, hoặc đóng bớt chương trình khác rồi chuyển đổi lại</translation>
    </message>
    <message>
        <source>close other programs and convert again</source>
        <translation>hãy đóng bớt chương trình khác rồi chuyển đổi lại</translation>
    </message>
    <message>
        <source>convert it in smaller parts</source>
        <translation>hãy chuyển đổi từng phần nhỏ hơn</translation>
    </message>
    <message>
        <source>the file is open in another program (Excel?)</source>
        <translation>file đang mở trong chương trình khác (Excel?)</translation>
    </message>
    <message>
        <source>cannot tell whether the output &quot;%1&quot; is the source file (%2); nothing was written</source>
        <translation>không biết được file kết quả &quot;%1&quot; có phải là file gốc không (%2); không có file nào được ghi</translation>
    </message>
    <message>
        <source>the file changed while it was read; nothing was written</source>
        <translation>file đã thay đổi trong lúc đang đọc; không có file nào được ghi</translation>
    </message>
    <message>
        <source>it exists and is not a workbook; it was not replaced</source>
        <translation>file này đã có và không phải là file Excel; file không bị thay thế</translation>
    </message>
    <message>
        <source>it exists and cannot be read to tell whether it is a workbook (%1); it was not replaced</source>
        <translation>file này đã có và không đọc được để biết có phải là file Excel không (%1); file không bị thay thế</translation>
    </message>
    <message>
        <source>the file belongs to another user and its folder is shared (its sticky bit is set, as in /tmp), so only that user may replace it; choose another name</source>
        <translation>file thuộc về người dùng khác và thư mục của nó là thư mục dùng chung (có bit sticky, như /tmp), nên chỉ người đó mới thay thế được; hãy chọn tên khác</translation>
    </message>
    <message>
        <source>the file system kept %1 of the %2 bytes written</source>
        <translation>hệ thống file chỉ giữ %1 trong %2 byte đã ghi</translation>
    </message>
    <message>
        <source>%1; the workbook needs about %2 MB free in its folder</source>
        <translation>%1; file Excel cần khoảng %2 MB trống trong thư mục của nó</translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message>
        <source>%1 was not converted: %2</source>
        <translation>Không chuyển đổi được %1: %2</translation>
    </message>
    <message>
        <source>Choose a text file with &quot;%1&quot; first</source>
        <translation>Hãy chọn file văn bản bằng nút &quot;%1&quot; trước</translation>
    </message>
    <message>
        <source>%1 (%2 sheets)</source>
        <translation>%1 (%2 trang tính)</translation>
    </message>
    <message>
        <source>Written:</source>
        <translation>Đã ghi:</translation>
    </message>
    <message>
        <source>Failed:</source>
        <translation>Không chuyển đổi được:</translation>
    </message>
    <message>
        <source>Convert text to Excel, version 1.5</source>
        <translation>Chuyển đổi Text sang Excel, phiên bản 1.5</translation>
    </message>
    <message>
        <source>The window&apos;s title</source>
        <translation>Tiêu đề của cửa sổ</translation>
    </message>
    <message>
        <source>Harvelo: text files to Excel workbooks</source>
        <translation>Harvelo: chuyển file văn bản thành file Excel</translation>
    </message>
    <message>
        <source>The window&apos;s footer</source>
        <translation>Dòng chân của cửa sổ</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Đóng</translation>
    </message>
    <message>
        <source>Closes Harvelo; a conversion in progress stops and writes nothing</source>
        <translation>Đóng Harvelo; việc chuyển đổi đang chạy sẽ dừng và không ghi gì</translation>
    </message>
    <message>
        <source>Minimise</source>
        <translation>Thu nhỏ</translation>
    </message>
    <message>
        <source>Minimises the window to the task bar</source>
        <translation>Thu nhỏ cửa sổ xuống thanh tác vụ</translation>
    </message>
    <message>
        <source>Chooses the text file to convert</source>
        <translation>Chọn file văn bản cần chuyển đổi</translation>
    </message>
    <message>
        <source>Converts the chosen file into an Excel workbook beside it</source>
        <translation>Chuyển file đã chọn thành file Excel nằm cạnh nó</translation>
    </message>
    <message>
        <source>Badge</source>
        <translation>Huy hiệu</translation>
    </message>
    <message>
        <source>A decoration that never changes; the status line tells how a conversion went</source>
        <translation>Chỉ để trang trí, không bao giờ thay đổi; dòng trạng thái cho biết kết quả chuyển đổi</translation>
    </message>
    <message>
        <source>Clock</source>
        <translation>Đồng hồ</translation>
    </message>
    <message>
        <source>The current time</source>
        <translation>Giờ hiện tại</translation>
    </message>
    <message>
        <source>%1 of %2 converted</source>
        <translation>Đã chuyển đổi %1 trên %2 file</translation>
    </message>
    <message>
        <source>… and %1 more</source>
        <translation>… và %1 file nữa</translation>
    </message>
    <message>
        <source>Copy the full list</source>
        <translation>Chép toàn bộ danh sách</translation>
    </message>
    <message>
        <source>move the text file to a folder that you may write to and convert it there</source>
        <translation>hãy chuyển file văn bản sang thư mục mà bạn có quyền ghi rồi chuyển đổi ở đó</translation>
    </message>
    <message>
        <source>make room and convert again</source>
        <translation>hãy dọn bớt chỗ rồi chuyển đổi lại</translation>
    </message>
    <message>
        <source>How the conversion goes; its menu (the menu key or Shift+F10) opens the folder of the workbook written</source>
        <translation>Tiến trình chuyển đổi; menu của dòng này (phím menu hoặc Shift+F10) mở thư mục chứa file Excel vừa ghi</translation>
    </message>
    <message>
        <source>Open the folder</source>
        <translation>Mở thư mục</translation>
    </message>
    <message>
        <source>%1 of %2 lines</source>
        <translation>%1 trên %2 dòng</translation>
    </message>
</context>
<context>
    <name>harvelo::MainWindow</name>
    <message>
        <source>Open Text File</source>
        <translation>Open Text File</translation>
    </message>
    <message>
        <source>Text Files (*.txt)</source>
        <translation>Text Files (*.txt)</translation>
    </message>
</context>
</TS>
